#pragma once

class QComboBox;

// For an editable combo box of employee IDs whose completer ignores letter case. When typing is
// finished (Return, or focus leaving the box) the combo box itself looks the text up among its
// items in the completer's way, which takes the first item that differs only in case ("ANN" for
// "Ann"). IDs that differ only in case are different people, so the item typed exactly is
// chosen first. Call right after making the combo box editable, before setting its completer.
void PreferExactItem(QComboBox *combo);
