// The resource DLL: every named resource is in the built PEXA_Res.dll, every dialog template
// carries its controls, and the version information is there.
#include "ContentCheck.h"
#include "RequiredResources.h"

#include <algorithm>

void CheckResourceDll(CContentReport& report)
{
    std::string path = report.Path("PEXA_Res.dll");
    // Loading as a data file maps the DLL for resource reading without running any of its code.
    HMODULE module = LoadLibraryExA(path.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (!report.Require(module != NULL, "%s cannot be loaded", path.c_str()))
        return;
    for (size_t i = 0; i < kRequiredResourceCount; ++i)
    {
        const RequiredResource& r = kRequiredResources[i];
        // Both ends of the range are included, so an entry with first equal to last checks one id.
        for (unsigned id = r.first; id <= r.last; ++id)
            report.Require(HasResource(module, r.kind, id), "%s %u", ResKindName(r.kind), id);
    }
    for (size_t i = 0; i < kRequiredDialogCount; ++i)
    {
        const RequiredDialog& d = kRequiredDialogs[i];
        DWORD style = 0;
        std::vector<DialogItem> items;
        // An unreadable template is reported once, and its controls are skipped rather than each
        // being reported as absent.
        if (!report.Require(ReadDialogTemplate(module, d.id, &style, &items),
                            "readable dialog template %u", d.id))
            continue;
        // The list of control ids ends with a zero, so every list in the table needs that
        // terminator.
        for (const unsigned* c = d.controls; *c; ++c)
        {
            bool found = std::any_of(items.begin(), items.end(),
                                     [c](const DialogItem& item) { return item.id == *c; });
            report.Require(found, "control %u of dialog %u", *c, d.id);
        }
    }
    report.Require(!ResourceBytes(module, (LPCSTR)RT_VERSION, 1).empty(), "version information");
    // The module must stay loaded until the last resource has been read. No path returns between
    // the successful load and this line.
    FreeLibrary(module);
}
