#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What an item of the schedule's grids says, most identifying first, and which of it fits the
// room the item has.
//
// An item names its kind ("S", "E" or "N"), then its title: the text that tells it from its
// neighbours (the person in a view of days, the schedule in a view of people), given in forms from
// the longest to the shortest ("AnnaKowalski", "Anna", "AK"); then a subtitle in the same way, and
// further lines (a comment, a reason). A narrow item shows the longest title form that fits (in a
// narrowed font before a shorter form), the kind letter beside it when there is room, else as a
// small mark in the corner above it, else as a narrow stripe along its edge. The full text stays
// in the item's tool tip.
struct ItemLabel
{
    QString kind;
    QStringList title;
    QStringList subtitle;
    QStringList details;

    bool isEmpty() const { return kind.isEmpty() && title.isEmpty() && subtitle.isEmpty(); }
    // The label of text lines laid out as the kind marker and then one text a line: the first
    // text is the title, the second the subtitle.
    static ItemLabel fromLines(const QStringList &lines);
};

enum class KindMark {
    Inline, // the letter, then the title on the same line
    Corner, // the letter small, on a line of its own above the title
    Stripe, // no room for the letter: a narrow stripe along the item's edge
};

using TextWidth = std::function<int(const QString &)>;

// The room inside an item (its padding taken off) and how wide texts are in its fonts.
struct ItemTextRoom
{
    int width = 0;
    int height = 0;
    int lineHeight = 1;     // a line of the item's font
    int markLineHeight = 1; // a line of the corner mark's smaller font
    int kindWidth = 0;      // the kind letter beside the title, and the gap after it
    bool singleLine = false;
    TextWidth titleWidth; // in the title's font
    TextWidth textWidth;  // in the other lines' font
    // In the title's font narrowed, tried for each title form before a shorter form; none: the
    // title is never narrowed.
    TextWidth condensedTitleWidth;
};

struct FittedText
{
    KindMark mark = KindMark::Inline;
    bool singleLine = false;     // laid out on one line (centred in a short item)
    bool condensedTitle = false; // the title only fits in the narrowed font
    // The title first (it may be empty), then what else fits, each line cut to the width. On a
    // single line everything is one text, its parts joined by a centred dot.
    QStringList lines;
};

FittedText fitItemText(const ItemLabel &label, const ItemTextRoom &room);

// The text cut at its end with an ellipsis to fit the width; empty when fewer than `keep`
// characters would be left before the ellipsis.
QString elideToWidth(const QString &text, int width, const TextWidth &measure, int keep = 1);

// The longest of the forms that fits the width whole; else the last (shortest) form cut to fit,
// keeping at least `keep` characters; else nothing.
QString bestForm(const QStringList &forms, int width, const TextWidth &measure, int keep = 1);

// The separator of a single line's parts.
QString itemTextSeparator();
