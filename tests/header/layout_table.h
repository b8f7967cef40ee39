/*
 * One table of the public records' sizes and field offsets, built from the
 * same source by a C and a C++ translation unit, so a test can show that both
 * languages see the header's records identically.
 */
#ifndef TIRAVO_TESTS_HEADER_LAYOUT_TABLE_H
#define TIRAVO_TESTS_HEADER_LAYOUT_TABLE_H

#include <stddef.h>

#include "TiravoAPI.h"

/* A record's own entry has field NULL, offset 0 and the record's size. */
typedef struct LayoutEntry {
  const char* record;
  const char* field;
  size_t offset;
  size_t size;
} LayoutEntry;

#define LAYOUT_RECORD(record) {#record, NULL, 0, sizeof(record)},
#define LAYOUT_FIELD(record, field) \
  {#record, #field, offsetof(record, field), sizeof(((record*)0)->field)},

#ifdef __cplusplus
extern "C" {
#endif

/* The table as the C compiler laid the records out; *count gets its length. */
const LayoutEntry* LayoutAsSeenByC(size_t* count);

#ifdef __cplusplus
}
#endif

#endif /* TIRAVO_TESTS_HEADER_LAYOUT_TABLE_H */
