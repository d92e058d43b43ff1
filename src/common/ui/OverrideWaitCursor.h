#pragma once

#include "common/WaitCursor.h"

// The wait cursor as the application's override cursor.
class OverrideWaitCursor : public CursorPort
{
public:
    void setWait() override;
    void restore() override;
};
