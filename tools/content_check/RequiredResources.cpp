// The resource DLL's required ids and the readers of its templates.
#include "RequiredResources.h"

#include "res/resource.h"

// Both ends of a range count, so 13102 to 13104 asks for three strings. Gaps between ranges are
// ids that are not asked for.
const RequiredResource kRequiredResources[] = {
    // Game texts: the member page address, points and hints, title lines, tooltips, score,
    // allowance, exchange and table-information texts, and the fan names.
    {RK_STRING, 1, 4},
    {RK_STRING, 100, 101},
    {RK_STRING, 13102, 13104},
    {RK_STRING, 13117, 13118},
    {RK_STRING, 13120, 13120},
    {RK_STRING, 13128, 13128},
    {RK_STRING, 13140, 13143},
    {RK_STRING, 13151, 13153},
    {RK_STRING, 13156, 13157},
    {RK_STRING, 13162, 13167},
    {RK_STRING, 13170, 13175},
    {RK_STRING, 13181, 13182},
    {RK_STRING, 13191, 13191},
    {RK_STRING, 13193, 13194},
    {RK_STRING, 13197, 13206},
    {RK_STRING, 13209, 13210},
    {RK_STRING, 13225, 13225},
    {RK_STRING, 13233, 13233},
    {RK_STRING, 13240, 13241},
    {RK_STRING, 13250, 13250},
    {RK_STRING, 13256, 13256},
    {RK_STRING, 13264, 13264},
    {RK_STRING, 13266, 13294},
    {RK_STRING, 13299, 13299},
    {RK_STRING, 13301, 13312},
    // Platform texts: message-box buttons, the oversize notice, connect, login, chat and
    // trustee texts, the refused stream transforms.
    {RK_STRING, 29674, 29674},
    {RK_STRING, 29700, 29706},
    {RK_STRING, 29900, 29948},
    // The application's name.
    {RK_STRING, 57344, 57344},
    // Dialog templates.
    {RK_DIALOG, 106, 106},
    {RK_DIALOG, 110, 110},
    {RK_DIALOG, 114, 114},
    {RK_DIALOG, 117, 117},
    {RK_DIALOG, 121, 121},
    {RK_DIALOG, 123, 124},
    {RK_DIALOG, 132, 132},
    {RK_DIALOG, 135, 135},
    {RK_DIALOG, 149, 150},
    {RK_DIALOG, 29663, 29663},
    {RK_DIALOG, 29733, 29734},
    {RK_DIALOG, 29800, 29800},
    {RK_DIALOG, 29810, 29810},
    // Pictures, accelerators, icon, cursor, sounds.
    {RK_BITMAP, 154, 155},
    {RK_BITMAP, 163, 164},
    {RK_BITMAP, 29664, 29673},
    {RK_PNG, 144, 145},
    {RK_PNG, 147, 148},
    {RK_ACCEL, 116, 116},
    {RK_ICON, 122, 122},
    {RK_HANDCURSOR, 29710, 29710},
    {RK_WAVE, IDR_WAVE_HOVER, IDR_WAVE_CLICK},
};
// Computed here because the header declares the array without a size, so other files cannot use
// sizeof on it.
const size_t kRequiredResourceCount = sizeof kRequiredResources / sizeof kRequiredResources[0];

// A row with only 0 asks for the template but for no particular control. The array has twelve
// places, so a row can hold at most eleven ids and still keep its closing 0.
const RequiredDialog kRequiredDialogs[] = {
    {106, {0}},
    {110, {0}},
    {114, {131, 0}},
    {117, {1001, 1009, 1010, 1011, 1012, 1014, IDOK, IDCANCEL, 0}},
    {121, {1003, 1004, 0}},
    {123, {IDOK, IDCANCEL, 1008, 1015, 1016, 1017, 1020, 0}},
    {124, {1015, 1016, 1017, 1019, 1020, 1033, 0}},
    {132, {1021, 1022, 1027, 1028, 0}},
    {135, {1008, 1015, 1016, 1017, 1020, 0}},
    {149, {0}},
    {150, {131, 0}},
    {29663, {0}},
    {29733, {29714, 29715, 29716, 29811, 29812, 29813, 29852, 29853, 0}},
    {29734, {29802, 29803, 29804, 0}},
    {29800, {29802, 29803, 29804, 0}},
    {29810, {29714, 29715, 29716, 29811, 29812, 29813, 29852, 29853, 0}},
};
const size_t kRequiredDialogCount = sizeof kRequiredDialogs / sizeof kRequiredDialogs[0];

const char* ResKindName(ResKind kind)
{
    switch (kind)
    {
    case RK_STRING: return "string";
    case RK_DIALOG: return "dialog";
    case RK_BITMAP: return "bitmap";
    case RK_PNG: return "PNG";
    case RK_ACCEL: return "accelerators";
    case RK_ICON: return "icon";
    case RK_HANDCURSOR: return "HANDCURSOR";
    case RK_WAVE: return "WAVE";
    }
    // Reached only by a value outside the enum or a kind added without a case above.
    return "?";
}

// Copies the bytes, so the result does not depend on the module staying loaded. A resource of zero
// length gives the same empty string as a missing one.
std::string ResourceBytes(HMODULE module, LPCSTR type, unsigned id)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (!found)
        return std::string();
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : NULL;
    DWORD size = SizeofResource(module, found);
    return data ? std::string((const char*)data, size) : std::string();
}

bool HasResource(HMODULE module, ResKind kind, unsigned id)
{
    switch (kind)
    {
    case RK_STRING:
    {
        // Strings are stored in blocks of sixteen, not one resource per id, so ResourceBytes
        // cannot look one up; LoadStringW returns 0 for an empty or absent entry.
        WCHAR text[512];
        return LoadStringW(module, id, text, 512) > 0;
    }
    case RK_DIALOG: return !ResourceBytes(module, (LPCSTR)RT_DIALOG, id).empty();
    case RK_BITMAP: return !ResourceBytes(module, (LPCSTR)RT_BITMAP, id).empty();
    case RK_PNG: return !ResourceBytes(module, "PNG", id).empty();
    case RK_ACCEL: return !ResourceBytes(module, (LPCSTR)RT_ACCELERATOR, id).empty();
    // The id belongs to the icon group; the single images are separate resources with ids of their
    // own.
    case RK_ICON: return !ResourceBytes(module, (LPCSTR)RT_GROUP_ICON, id).empty();
    // Stricter than the other kinds: fewer than 256 bytes counts as missing.
    case RK_HANDCURSOR: return ResourceBytes(module, "HANDCURSOR", id).size() >= 256;
    case RK_WAVE: return !ResourceBytes(module, "WAVE", id).empty();
    }
    return false;
}

namespace
{
// A cursor over the template that refuses to read past its end.
struct TemplateReader
{
    const unsigned char* p;
    const unsigned char* end;
    const unsigned char* base;
    bool ok;

    // A failure sticks: once ok is false, later reads return 0 and the position no longer moves.
    // Callers can therefore read a run of fields and test ok once at the end.
    bool Need(size_t n)
    {
        if (!ok || (size_t)(end - p) < n)
            ok = false;
        return ok;
    }
    unsigned Word()
    {
        if (!Need(2))
            return 0;
        unsigned v = p[0] | p[1] << 8;
        p += 2;
        return v;
    }
    DWORD Dword()
    {
        // Read in a statement of its own because C++ does not fix the order in which the two sides
        // of an | are evaluated.
        unsigned lo = Word();
        return lo | (DWORD)Word() << 16;
    }
    void Skip(size_t n)
    {
        if (Need(n))
            p += n;
    }
    void AlignDword()
    {
        // Alignment is counted from the start of the template, not from the memory address. Offset
        // 30 skips 2 bytes; at offset 32 the outer remainder turns 4 into 0.
        size_t offset = (size_t)(p - base);
        Skip((4 - offset % 4) % 4);
    }
    // A name-or-ordinal field: an ordinal goes to *ordinal, a name to *name.
    void NameOrOrdinal(unsigned* ordinal, std::wstring* name)
    {
        // The first word decides the form: 0xFFFF announces an ordinal in the next word, 0 is an
        // empty field, and anything else is already the first character of a name.
        unsigned first = Word();
        if (ordinal)
            *ordinal = 0;
        if (first == 0xFFFF)
        {
            unsigned value = Word();
            if (ordinal)
                *ordinal = value;
            return;
        }
        // A cut name also ends the loop, because a failed Word returns 0.
        for (unsigned c = first; ok && c != 0; c = Word())
            if (name)
                name->push_back((wchar_t)c);
    }
};
}

// Walks the template field by field, since its variable-length names leave no fixed offsets. When
// the resource is missing, style and items keep what the caller had in them, so the result must be
// tested first.
bool ReadDialogTemplate(HMODULE module, unsigned id, DWORD* style, std::vector<DialogItem>* items)
{
    std::string bytes = ResourceBytes(module, (LPCSTR)RT_DIALOG, id);
    if (bytes.empty())
        return false;
    // The reader points into bytes, which must stay alive and unchanged until the walk ends.
    TemplateReader r = {(const unsigned char*)bytes.data(),
                        (const unsigned char*)bytes.data() + bytes.size(),
                        (const unsigned char*)bytes.data(), true};
    // An extended template opens with version 1 and the signature 0xFFFF; the older form starts
    // directly with its style.
    bool extended =
        bytes.size() >= 4 && r.p[0] == 1 && r.p[1] == 0 && r.p[2] == 0xFF && r.p[3] == 0xFF;
    if (extended)
    {
        r.Skip(4);
        r.Dword(); // help id
        r.Dword(); // extended style
        *style = r.Dword();
    }
    else
    {
        *style = r.Dword();
        // The older form puts the style before the extended style and has no help id.
        r.Dword(); // extended style
    }
    unsigned count = r.Word();
    r.Skip(8);                   // x, y, cx, cy
    r.NameOrOrdinal(NULL, NULL); // menu
    r.NameOrOrdinal(NULL, NULL); // class
    r.NameOrOrdinal(NULL, NULL); // title
    if (*style & (DS_SETFONT | DS_SHELLFONT))
    {
        r.Word(); // point size
        if (extended)
            r.Skip(4); // weight, italic, character set
        r.NameOrOrdinal(NULL, NULL);
    }
    items->clear();
    for (unsigned i = 0; i < count && r.ok; ++i)
    {
        DialogItem item;
        // Each control starts on a four-byte boundary, while the names before it can end on any
        // even offset.
        r.AlignDword();
        if (extended)
        {
            r.Dword(); // help id
            r.Dword(); // extended style
            item.style = r.Dword();
            r.Skip(8);
            // The id is four bytes wide here but two in the older form; the wrong width would
            // shift all the fields after it.
            item.id = r.Dword();
        }
        else
        {
            item.style = r.Dword();
            r.Dword();
            r.Skip(8);
            item.id = r.Word();
        }
        r.NameOrOrdinal(&item.classOrdinal, &item.className);
        r.NameOrOrdinal(NULL, NULL); // title
        unsigned extra = r.Word();
        r.Skip(extra);
        // A control cut off by the end of the data is not added, though complete ones before it
        // stay in the list even when the result is false.
        if (r.ok)
            items->push_back(item);
    }
    return r.ok;
}
