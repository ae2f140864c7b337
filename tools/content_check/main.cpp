// content_check [folder]: checks every generated file and key in the program's folder (or the
// given one) and exits with 1 when anything is missing.
#include "ContentCheck.h"

#include <windows.h>

#include <cstdio>

namespace
{
struct Producer
{
    const char* name;
    ContentCheckFn check;
};

const Producer kProducers[] = {
#define CONTENT_PRODUCER(name, fn) {name, fn},
#include "ContentProducers.inc"
#undef CONTENT_PRODUCER
};

std::string ProgramFolder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    std::string s(path, n);
    size_t slash = s.find_last_of("\\/");
    return slash == std::string::npos ? "." : s.substr(0, slash);
}
}

int main(int argc, char** argv)
{
    CContentReport report(argc > 1 ? argv[1] : ProgramFolder());
    for (const Producer& p : kProducers)
    {
        int before = report.Missing();
        int present = report.Present();
        report.BeginProducer(p.name);
        p.check(report);
        printf("%-14s %5d present, %d missing\n", p.name, report.Present() - present,
               report.Missing() - before);
    }
    printf("content check of %s: %d present, %d missing\n", report.Folder().c_str(),
           report.Present(), report.Missing());
    return report.Missing() == 0 ? 0 : 1;
}
