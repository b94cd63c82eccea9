#pragma once
// A character or element range, as the builders and TRVArray take it.

/// A range as (location, length): UTF-16 units in a text, elements in an array.
struct TRVRange
{
    int location = 0;
    int length = 0;
};
