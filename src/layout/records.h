// The two records handed from the first pass to the second: the layout file
// (job, spacing constants, pages, and three records per system) and the flag
// file (the figured-bass flag). Both are kept in memory as their record text,
// so they vanish with the run and two runs never share them.
#pragma once

#include <string>

#include "../include/job.h"
#include "../include/layout.h"
#include "../include/writer.h"

namespace qtv {

// Writes both files from the finished layout and rewinds them.
void writerecords(const Job& job, Layout& lay);

// The same, written when they are first read (by readallrecords).
void deferrecords(const Job& job, Layout& lay);
// Writes the records deferred, if any.
void ensurerecords(Layout& lay);

// System s's records 7a to 7c as readallrecords reads them back, from the
// system's values in the layout, without the file.
SystemRecord systemrecord(Layout& lay, int s);

// Starts reading both files from their beginning.
void rewindrecords(Layout& lay);
// Records 1 to 4: the job, the spacing and glue constants, the start key.
void readlayouthead(Layout& lay, LayoutRecords& rec);
// Record 5 and the page records into rec, and the first bar of system 1.
void readlayoutpages(Layout& lay, LayoutRecords& rec, int& firstbar);
// The flag file: figured bass in the first voice.
bool readfigureflag(Layout& lay);
// Record 7b: points per unit of the system about to start.
double readsystemppu(Layout& lay);
// Record 7c into the system's record.
void readsystemrecord(Layout& lay, SystemRecord& sys);
// Record 7a of the next system; false at the end of the file.
bool readnextfirstbar(Layout& lay, int& firstbar);
// All of the above in order: the whole layout, one record per system.
void readallrecords(Layout& lay, LayoutRecords& rec);
// Closes (and so deletes) both files.
void closerecords(Layout& lay);

}  // namespace qtv
