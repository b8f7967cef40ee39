/*
 * Prints the size of every public record and the offset and size of each of
 * its fields, as the C compiler lays them out: one line per entry,
 * "record field offset size", with "-" as the field of a record's own line.
 * The Python package's tests compare their ctypes records against it.
 */
#include <stdio.h>

#include "TiravoAPI.h"
#include "layout_table.h"

int main(void) {
  size_t count = 0;
  const LayoutEntry* entries = LayoutAsSeenByC(&count);
  for (size_t i = 0; i < count; ++i) {
    printf("%s %s %zu %zu\n", entries[i].record, entries[i].field ? entries[i].field : "-",
           entries[i].offset, entries[i].size);
  }
  return 0;
}
