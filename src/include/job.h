// The job: its name, its source file and the command-line option.
#pragma once

#include "text.h"

namespace qtv {

constexpr const char* kVersion = "2.515";
constexpr const char* kVersionDate = "21 Dec 07";

struct Job {
    Text<44> jobname;
    int jobnamelen = 0;
    Text<47> srcfilename;
    bool optimflag = false;

    // The first jobnamelen characters of the job name.
    std::string base() const { return jobnamelen > 0 ? jobname.sub(1, jobnamelen) : std::string(); }
};

}  // namespace qtv
