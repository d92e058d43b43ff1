#include "schedule_window/grid/ItemText.h"

ItemLabel ItemLabel::fromLines(const QStringList &lines)
{
    ItemLabel label;
    label.kind = lines.value(0);
    if (lines.size() > 1)
        label.title = QStringList{lines.at(1)};
    if (lines.size() > 2)
        label.subtitle = QStringList{lines.at(2)};
    label.details = lines.mid(3);
    return label;
}

QString itemTextSeparator()
{
    return QStringLiteral("  \u00b7  ");
}

QString elideToWidth(const QString &text, int width, const TextWidth &measure, int keep)
{
    if (text.isEmpty() || width <= 0)
        return QString();
    if (measure(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    // The longest beginning that still fits with the ellipsis, found by halving.
    int lo = 0, hi = int(text.size()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (measure(text.left(mid).trimmed() + ellipsis) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QString kept = text.left(lo).trimmed();
    if (kept.size() < qMax(1, keep))
        return QString();
    return kept + ellipsis;
}

QString bestForm(const QStringList &forms, int width, const TextWidth &measure, int keep)
{
    for (const QString &form : forms)
        if (!form.isEmpty() && measure(form) <= width)
            return form;
    return forms.isEmpty() ? QString() : elideToWidth(forms.last(), width, measure, keep);
}

namespace {

struct Title
{
    QString text;
    bool condensed = false;
    int width = 0;
};

// The longest title form that fits whole, in the title's font or else narrowed; else the
// shortest form cut to fit, narrowed where that keeps more of it.
Title bestTitle(const ItemLabel &label, const ItemTextRoom &room)
{
    for (const QString &form : label.title) {
        if (form.isEmpty())
            continue;
        if (const int w = room.titleWidth(form); w <= room.width)
            return {form, false, w};
        if (room.condensedTitleWidth) {
            if (const int w = room.condensedTitleWidth(form); w <= room.width)
                return {form, true, w};
        }
    }
    const QString cut = bestForm(label.title, room.width, room.titleWidth);
    if (room.condensedTitleWidth && !label.title.isEmpty()) {
        const QString narrowed =
            elideToWidth(label.title.last(), room.width, room.condensedTitleWidth);
        if (narrowed.size() > cut.size())
            return {narrowed, true, room.condensedTitleWidth(narrowed)};
    }
    return {cut, false, cut.isEmpty() ? 0 : room.titleWidth(cut)};
}

// Lines below the title keep at least two characters when cut: a lone letter and an ellipsis
// say nothing the tool tip does not say better.
constexpr int kKeepBelowTitle = 2;

FittedText singleLine(const ItemLabel &label, const ItemTextRoom &room)
{
    FittedText fitted;
    fitted.singleLine = true;
    const Title best = bestTitle(label, room);
    const QString title = best.text;
    const int titleWidth = best.width;
    fitted.condensedTitle = best.condensed;
    const bool letterFits = !label.kind.isEmpty() && room.kindWidth + titleWidth <= room.width;
    fitted.mark = (label.kind.isEmpty() || letterFits) ? KindMark::Inline : KindMark::Stripe;
    QString line = title;
    int left = room.width - titleWidth - (letterFits ? room.kindWidth : 0);
    const QString separator = itemTextSeparator();
    QStringList rest;
    if (!label.subtitle.isEmpty())
        rest << QString(); // the subtitle's place; its forms are tried below
    rest += label.details;
    for (int i = 0; i < rest.size(); ++i) {
        const bool first = line.isEmpty();
        const int width = left - (first ? 0 : room.textWidth(separator));
        const QString part = (i == 0 && !label.subtitle.isEmpty())
                                 ? bestForm(label.subtitle, width, room.textWidth, kKeepBelowTitle)
                                 : elideToWidth(rest.at(i), width, room.textWidth, kKeepBelowTitle);
        if (part.isEmpty())
            break;
        line += (first ? QString() : separator) + part;
        left = width - room.textWidth(part);
    }
    fitted.lines << line;
    return fitted;
}

} // namespace

FittedText fitItemText(const ItemLabel &label, const ItemTextRoom &room)
{
    if (room.width <= 0 || room.height < room.lineHeight)
        return {KindMark::Stripe, true, {}};
    if (room.singleLine || room.height < 2 * room.lineHeight)
        return singleLine(label, room);

    FittedText fitted;
    const Title best = bestTitle(label, room);
    const QString title = best.text;
    const int titleWidth = best.width;
    fitted.condensedTitle = best.condensed;
    int used = room.lineHeight;
    if (label.kind.isEmpty() || room.kindWidth + titleWidth <= room.width) {
        fitted.mark = KindMark::Inline;
    } else if (room.height >= room.markLineHeight + room.lineHeight) {
        fitted.mark = KindMark::Corner;
        used += room.markLineHeight;
    } else {
        fitted.mark = KindMark::Stripe;
    }
    fitted.lines << title;
    const auto addLine = [&](const QString &text) {
        if (text.isEmpty() || used + room.lineHeight > room.height)
            return false;
        fitted.lines << text;
        used += room.lineHeight;
        return true;
    };
    if (!label.subtitle.isEmpty())
        addLine(bestForm(label.subtitle, room.width, room.textWidth, kKeepBelowTitle));
    for (const QString &detail : label.details) {
        if (used + room.lineHeight > room.height)
            break;
        addLine(elideToWidth(detail, room.width, room.textWidth, kKeepBelowTitle));
    }
    return fitted;
}
