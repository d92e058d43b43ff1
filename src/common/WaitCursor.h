#pragma once

// The "database is busy" cursor. Long database work holds a WaitCursorGuard; the guard restores
// the cursor on every path out, exceptions included. Headless there is nothing to show.
class CursorPort
{
public:
    virtual ~CursorPort() = default;
    virtual void setWait() = 0;
    virtual void restore() = 0;
};

class NullCursor : public CursorPort
{
public:
    void setWait() override {}
    void restore() override {}
};

// Counts how often the cursor was set and restored; tests check the two balance.
class CountingCursor : public CursorPort
{
public:
    void setWait() override
    {
        ++waits;
        ++depth;
    }
    void restore() override
    {
        ++restores;
        --depth;
    }
    int waits = 0;
    int restores = 0;
    int depth = 0;
};

class WaitCursorGuard
{
public:
    explicit WaitCursorGuard(CursorPort *port) : m_port(port)
    {
        if (m_port)
            m_port->setWait();
    }
    ~WaitCursorGuard()
    {
        if (m_port)
            m_port->restore();
    }
    WaitCursorGuard(const WaitCursorGuard &) = delete;
    WaitCursorGuard &operator=(const WaitCursorGuard &) = delete;

private:
    CursorPort *m_port;
};
