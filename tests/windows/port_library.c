/* A stand-in for the I/O port access library, with its two port functions
   at their ordinals (port_library.def), stdcall: the write at ordinal 2
   keeps each address and value it gets, the read at ordinal 1 answers a
   fixed word. RecordedPortWrites hands the writes to the test. */
#include <windows.h>

#define CAPACITY 256

static LONG count;
static unsigned short addresses[CAPACITY];
static unsigned short values[CAPACITY];

void __stdcall WritePort(unsigned short address, unsigned short value) {
  LONG slot = InterlockedIncrement(&count) - 1;
  if (slot < CAPACITY) {
    addresses[slot] = address;
    values[slot] = value;
  }
}

unsigned short __stdcall ReadPort(unsigned short address) {
  (void)address;
  return 0xC35A;
}

/* Copies up to `capacity` of the writes so far; returns how many there were. */
int RecordedPortWrites(int* addressesOut, int* valuesOut, int capacity) {
  LONG total = count;
  for (LONG i = 0; i < total && i < capacity && i < CAPACITY; ++i) {
    addressesOut[i] = addresses[i];
    valuesOut[i] = values[i];
  }
  return (int)total;
}
