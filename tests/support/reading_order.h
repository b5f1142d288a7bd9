#pragma once
// Walks a window's Tab chain and names each step that goes against reading order: left to
// right along a row, then down to the next row; a frame (group box) is read whole before the
// next, so between frames their places count. Only the controls Tab can reach count (shown,
// enabled, taking Tab focus).

#include <QGroupBox>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

inline QString ReadingOrderName(const QWidget *w)
{
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The reachable controls in Tab order, once round, starting from the first one in the chain.
inline std::vector<QWidget *> TabChain(QWidget *window)
{
    std::vector<QWidget *> chain;
    const auto reachable = [window](QWidget *w) {
        return w != window && window->isAncestorOf(w) && w->isVisibleTo(window) && w->isEnabledTo(window)
            && (w->focusPolicy() & Qt::TabFocus);
    };
    QWidget *w = window->nextInFocusChain();
    for (int guard = 0; w && w != window && guard < 1000; ++guard, w = w->nextInFocusChain())
        if (reachable(w))
            chain.push_back(w);
    return chain;
}

// The steps of the chain that go back up or, on the same row, to the left.
inline QStringList ReadingOrderFaults(QWidget *window)
{
    QStringList faults;
    const std::vector<QWidget *> chain = TabChain(window);
    const auto place = [window](const QWidget *w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    // The outermost frame holding the control, or the control itself.
    const auto block = [window](QWidget *w) {
        QWidget *outer = w;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<QGroupBox *>(p))
                outer = p;
        return outer;
    };
    for (std::size_t i = 1; i < chain.size(); ++i) {
        QWidget *from = block(chain[i - 1]);
        QWidget *to = block(chain[i]);
        const bool sameBlock = from == to;
        const QRect a = place(sameBlock ? chain[i - 1] : from);
        const QRect b = place(sameBlock ? chain[i] : to);
        const bool sameRow = a.top() <= b.bottom() && b.top() <= a.bottom();
        const bool forward = sameRow ? b.left() >= a.left() : b.top() > a.top();
        if (!forward)
            faults << ReadingOrderName(chain[i - 1]) + QStringLiteral(" -> ") + ReadingOrderName(chain[i]);
    }
    return faults;
}
