#pragma once

#include <QString>
#include <QTemporaryDir>

// A scratch folder for one test, removed afterwards. path() ends with a separator, as every
// folder setting of the program does.
class TestFolder
{
public:
    TestFolder();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const;                       // with trailing separator
    QString file(const QString &name) const;    // path() + name
    QString makeDir(const QString &name) const; // creates path()+name, returns it with separator
    static bool writeFile(const QString &path, const QByteArray &bytes);
    static QByteArray readFile(const QString &path);

private:
    QTemporaryDir m_dir;
};

// Where the checked-in test data lives (tests/data).
QString testDataPath(const QString &relative);
