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

// Exponent form with one digit before the point (d decimals, field w).
std::string fmte1(double v, int w, int d);

// Records 1 to 4.
struct LayoutHead {
    std::string jobname;
    int jobnamelen = 0;
    double barallow = 0.0;
    double headwidth = 0.0;  // music size x 0.3
    double instglue = 0.0;
    double titleglue = 0.0;
    double compglue = 0.0;
    double pageglue = 0.0;
    double pageglue2 = 0.0;
    int titlepos = 0;
    int titleconst = 0;
    int startkey = 0;
};

// Record 5, the page records and the first bar of system 1.
struct LayoutPages {
    int npages = 0;
    double linewidthpt = 0.0;
    double pageheightpt = 0.0;
    int nsyst = 0;
    Table<PageLayout, kMaxPages> page;
    int firstbar = 0;
};

// Record 7c.
struct SystemRecord {
    int nbars = 0;
    double unittotal = 0.0;
    double fixspace = 0.0;
    double indent = 0.0;
    double flatexp = 0.0;
    double flatscale = 1.0;
};

// Starts reading both files from their beginning.
void rewindrecords(Layout& lay);
LayoutHead readlayouthead(Layout& lay);
// Fills pages (kept by the caller, it is large).
void readlayoutpages(Layout& lay, LayoutPages& pages);
int readfigureflag(Layout& lay);
// Record 7b: points per unit of the system about to start.
double readsystemppu(Layout& lay);
SystemRecord readsystemrecord(Layout& lay);
// Record 7a of the next system; false at the end of the file.
bool readnextfirstbar(Layout& lay, int& firstbar);
// All of the records in order, read into the second pass's layout values.
void readallrecords(Layout& lay, LayoutRecords& rec);
// Closes (and so deletes) both files.
void closerecords(Layout& lay);

}  // namespace qtv
