// Sorted insertion into the doubly linked lists of records (areas by tag, nodes by address).
#pragma once

// Inserts `record`, which is in no list (prev and next null), into the list that `head`
// begins, kept in the order of `compare(a, b)` (negative when a comes first, 0 when the two are
// the same). A record equal to one in the list is not inserted: it stays unlinked and the
// caller still owns it.
// Returns the new head; `*inserted` tells whether the record went in.
template <typename Record, typename Compare>
Record* insert_sorted(Record* head, Record* record, Compare compare, bool* inserted)
{
    *inserted = false;
    Record* prev = nullptr;
    Record* at = head;
    for (; at; prev = at, at = at->next) {
        int order = compare(at, record);
        if (order == 0)
            return head;
        if (order > 0)
            break;
    }
    *inserted = true;
    record->prev = prev;
    record->next = at;
    if (at)
        at->prev = record;
    if (!prev)
        return record;
    prev->next = record;
    return head;
}

// True when `record` is in the list that `head` begins, as it is after insert_sorted put it
// there (a record left out is unlinked).
template <typename Record>
bool is_linked(const Record* head, const Record* record)
{
    return record == head || record->prev != nullptr;
}
