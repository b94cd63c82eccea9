#pragma once
// Edge insets (top, left, bottom, right) in points, with the all-zero value made once.

struct EdgeInsets
{
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;

    /// The all-zero insets.
    static const EdgeInsets &zero()
    {
        static const EdgeInsets z{};
        return z;
    }
    bool operator==(const EdgeInsets &o) const
    {
        return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
    }
};
