#include "settings/ViewZoom.h"

#include "settings/IniFile.h"

namespace {

const QString Section = QStringLiteral("Zoom");

struct View
{
    char letter;
    const char *key;
};
constexpr View Views[] = {{'N', "Day"},        {'W', "Week"},  {'P', "People"},
                          {'E', "PeopleWeek"}, {'M', "Month"}, {'K', "WorkWeek"}};

} // namespace

QString ViewZoom::key(QChar view)
{
    for (const View &v : Views)
        if (view == QLatin1Char(v.letter))
            return QString::fromLatin1(v.key);
    return QString();
}

int ViewZoom::percent(QChar view) const
{
    return m_percent.value(view, Default);
}

void ViewZoom::setPercent(QChar view, int percent)
{
    if (!key(view).isEmpty())
        m_percent.insert(view, percent);
}

void ViewZoom::read(const IniFile &ini)
{
    m_percent.clear();
    for (const View &v : Views) {
        const QString name = QString::fromLatin1(v.key);
        if (ini.contains(Section, name))
            m_percent.insert(QLatin1Char(v.letter), ini.readInteger(Section, name, Default));
    }
}

void ViewZoom::write(IniFile &ini) const
{
    for (const View &v : Views) {
        const QString name = QString::fromLatin1(v.key);
        const auto it = m_percent.constFind(QLatin1Char(v.letter));
        if (it != m_percent.cend())
            ini.writeInteger(Section, name, *it);
        else if (ini.contains(Section, name))
            ini.writeInteger(Section, name, Default);
    }
}
