#pragma once

#include <QStringList>

// Paths that can be put into logical order: case-blind letters, digit runs by value
// (IMG2 before IMG10), compared over the whole path.
class PathList : public QStringList
{
public:
    using QStringList::QStringList;

    // Logical order; paths the logical rule finds equal (IMG01 and IMG1) keep a fixed
    // order by their exact text, so every run gives the same list.
    void sort();
};

// <0, 0 or >0 as a comes before, with or after b in logical order.
int compareLogical(const QString &a, const QString &b);
