// The records of the extension exports begin with their size in bytes,
// which the caller sets, so that a later version can append fields: the
// library fills what it knows and never writes past the caller's size.
#pragma once

namespace tiravo {

// True when the caller's record has room for this version's fields.
template <class Record>
bool HasRoomFor(const Record* record) {
  return record != nullptr && record->size >= static_cast<int>(sizeof(Record));
}

// Stores `value` in the caller's record; the caller's size stays.
template <class Record>
void FillRecord(Record* record, Record value) {
  value.size = record->size;
  *record = value;
}

}  // namespace tiravo
