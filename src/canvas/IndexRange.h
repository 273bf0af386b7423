#pragma once

// The indices first to last of a run of cells, both included; empty when last < first.
struct IndexRange
{
    int first = 0;
    int last = -1;

    bool isEmpty() const { return last < first; }
    int count() const { return isEmpty() ? 0 : last - first + 1; }
    bool contains(int index) const { return index >= first && index <= last; }
};
