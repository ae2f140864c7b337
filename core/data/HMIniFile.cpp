/*
 * Keeps an INI document in memory and reads and writes it as plain or enciphered text. LoadFile
 * hands the file's bytes to LoadFromMemory, which deciphers them when they start with the magic
 * and feeds the lines to ParseLine. Edits set m_bModified, and Save turns the document back into
 * text through BuildText, but only when it is both loaded and modified. Ordered lists own the
 * sections and keys while case-folded indexes point into them, so list and index must change
 * together. Calls that touch the document run under m_lock.
 */
#include "core/data/HMIniFile.h"
#include "core/data/HMFileUtil.h"
#include "core/text/TextScan.h"
#include "core/data/Rc6Cipher.h"

#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{

// Holds the lock for the life of a scope, so early returns and exceptions release it too. The
// owning thread may enter a critical section again, which lets SaveAs call Save.
class Guard
{
public:
    explicit Guard(CRITICAL_SECTION* cs) : m_cs(cs) { EnterCriticalSection(m_cs); }
    ~Guard() { LeaveCriticalSection(m_cs); }

private:
    CRITICAL_SECTION* m_cs;
};

// Shared by all objects in the process. A load without a phrase of its own copies the default, so
// a later change leaves documents already loaded as they are.
char g_defaultPassPhrase[CHMIniFile::kMaxPassPhrase + 1] = "";

BOOL PassPhraseUsable(const char* p)
{
    size_t n = strlen(p);
    return n >= CHMIniFile::kMinPassPhrase && n <= CHMIniFile::kMaxPassPhrase;
}

BOOL KeyCipher(CRc6Cipher& cipher, const std::string& passPhrase)
{
    if (!PassPhraseUsable(passPhrase.c_str()))
        return FALSE;
    return cipher.SetKey(passPhrase.data(), (UINT)passPhrase.size() * 8);
}

// NULL stands for the keys that come before the first header; an empty text is not the same thing.
bool IsNameless(const char* section)
{
    return !section;
}

// The name as the indexes hold it: A-Z folded to a-z byte by byte, as _stricmp compares.
std::string Folded(const char* name)
{
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return out;
}

// Writes the names one after another, each with its NUL, and a further NUL to end the list: "ab"
// and "c" take 3 + 2 + 1 = 6 bytes, which is also the result. With a size of 5, "c" is left out
// whole and 5 is returned.
int FillNames(const std::vector<const std::string*>& names, char* buffer, int size)
{
    int room = size, written = 0;
    char* out = buffer;
    for (const std::string* name : names)
    {
        if (room == 2)
        {
            out[0] = out[1] = 0;
            return written + 2;
        }
        if (room == 1)
        {
            out[0] = 0;
            return written + 1;
        }
        if (room == 0)
            return written;
        int len = (int)name->size();
        if (room < len + 2)
        {
            out[0] = out[1] = 0;
            return written + 2;
        }
        memcpy(out, name->c_str(), len + 1);
        out += len + 1;
        room -= len + 1;
        written += len + 1;
    }
    *out = 0;
    return written + 1;
}

} // namespace

const char* const CHMIniFile::kDefaultPassPhrase = "KESTRAVO";

BOOL CHMIniFile::SetDefaultPassPhrase(const char* passPhrase)
{
    if (!passPhrase || !PassPhraseUsable(passPhrase))
        return FALSE;
    strcpy(g_defaultPassPhrase, passPhrase);
    return TRUE;
}

const char* CHMIniFile::GetDefaultPassPhrase()
{
    return g_defaultPassPhrase[0] ? g_defaultPassPhrase : kDefaultPassPhrase;
}

CHMIniFile::CHMIniFile()
    : m_bModified(FALSE), m_pNameless(NULL), m_bEncipher(FALSE), m_hasPassPhrase(false),
      m_bLoaded(FALSE)
{
    InitializeCriticalSection(&m_lock);
    m_szPath[0] = 0;
}

CHMIniFile::~CHMIniFile()
{
    // Close takes the lock, so it has to run before the critical section is deleted.
    Close();
    DeleteCriticalSection(&m_lock);
}

// The index and m_pNameless hold plain pointers to what m_sections owns, so all three are emptied
// together.
void CHMIniFile::Clear()
{
    m_sectionIndex.clear();
    m_pNameless = NULL;
    m_sections.clear();
}

void CHMIniFile::Close()
{
    Guard guard(&m_lock);
    Save();
    Clear();
    // clear() alone would leave the characters in memory, so they are overwritten first.
    if (!m_passPhrase.empty())
        SecureZeroMemory(&m_passPhrase[0], m_passPhrase.size());
    m_passPhrase.clear();
    m_hasPassPhrase = false;
    m_szPath[0] = 0;
    m_bLoaded = FALSE;
}

// A file that cannot be opened or read leaves the current document as it was; once LoadFromMemory
// has started, the old one is gone. With create, a missing file is made and loads as an empty
// document.
BOOL CHMIniFile::LoadFile(const char* path, BOOL encipher, const char* passPhrase, BOOL create)
{
    if (!path || !*path || strlen(path) >= MAX_PATH)
        return FALSE;
    Guard guard(&m_lock); // the load and the remembered path change together
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL,
                           create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    LARGE_INTEGER size;
    BYTE* data = NULL;
    DWORD got = 0;
    BOOL ok = GetFileSizeEx(h, &size) && size.QuadPart < 0x7FFFFF00;
    if (ok)
    {
        data = (BYTE*)malloc((size_t)size.QuadPart + 4);
        ok = data && (size.QuadPart == 0 || (ReadFile(h, data, (DWORD)size.QuadPart, &got, NULL) &&
                                             got == size.QuadPart));
    }
    CloseHandle(h);
    if (ok)
        ok = LoadFromMemory(data, got, encipher, passPhrase);
    if (data)
    {
        SecureZeroMemory(data, got);
        free(data);
    }
    if (!ok)
        return FALSE;
    // Close, called inside LoadFromMemory, empties m_szPath, so the path can be set only after the
    // load.
    strcpy(m_szPath, path);
    return TRUE;
}

// Replaces the current document and drops its unsaved changes, so a caller who wants to keep them
// saves first.
BOOL CHMIniFile::LoadFromMemory(const void* data, UINT size, BOOL encipher, const char* passPhrase)
{
    Guard guard(&m_lock);
    m_bLoaded = FALSE;
    Close(); // writes nothing: the document no longer counts as loaded
    m_bModified = FALSE;

    const char* phrase = passPhrase ? passPhrase : GetDefaultPassPhrase();
    // size + 4 must not wrap.
    if (size > 0x7FFFFF00)
        return FALSE;

    std::vector<char> work;
    try
    {
        if (data && size > 0)
        {
            // The zero bytes behind the data give the last line a place for its NUL when no line
            // end follows it.
            work.assign(size + 4, 0);
            memcpy(&work[0], data, size);
        }
        else
        {
            size = 0;
            work.assign(4, 0);
        }
        char* text = &work[0];
        UINT length = size;
        bool enciphered = false;
        if (size >= 4)
        {
            const BYTE* b = (const BYTE*)text;
            UINT32 magic = b[0] | (b[1] << 8) | (b[2] << 16) | ((UINT32)b[3] << 24);
            if (magic == kMagic)
            {
                enciphered = true;
                text += 4;
                length -= 4;
            }
        }
        // Read in the other form than the one asked for: the next save writes the asked form.
        if (enciphered != (encipher != FALSE))
            m_bModified = TRUE;

        m_passPhrase = phrase;
        m_hasPassPhrase = true;
        if (enciphered)
        {
            CRc6Cipher cipher;
            // The length of the phrase matters only here and in an enciphering Save: a plain text
            // loads with any phrase.
            if (!KeyCipher(cipher, m_passPhrase))
            {
                SecureZeroMemory(&work[0], work.size());
                return FALSE;
            }
            cipher.Decrypt(text, (int)length);
        }
        m_bEncipher = encipher ? TRUE : FALSE;

        // A NUL inside the text: a wrong pass phrase, or not a text at all.
        if (memchr(text, 0, length))
        {
            SecureZeroMemory(&work[0], work.size());
            return FALSE;
        }

        m_bLoaded = TRUE;
        Section* current = NULL;
        char* end = text + length;
        char* line = text;
        while (line < end)
        {
            char* stop = line;
            while (stop < end && *stop != '\r' && *stop != '\n')
                ++stop;
            // One line of kMaxLine bytes or more refuses the load. With m_bLoaded off, Save will
            // not write the part read so far over a file.
            if (stop - line >= (ptrdiff_t)kMaxLine)
            {
                m_bLoaded = FALSE;
                SecureZeroMemory(&work[0], work.size());
                return FALSE;
            }
            *stop = 0;
            ParseLine(line, current);
            // In a "\r\n" pair the "\n" is met as an empty line of its own, which ParseLine skips.
            line = stop + 1;
        }
        SecureZeroMemory(&work[0], work.size());
        return TRUE;
    }
    catch (const std::bad_alloc&)
    {
        if (!work.empty())
            SecureZeroMemory(&work[0], work.size());
        Clear();
        m_bLoaded = FALSE;
        return FALSE;
    }
}

CHMIniFile::Section* CHMIniFile::FindSection(const char* name)
{
    if (IsNameless(name))
        return m_pNameless;
    auto it = m_sectionIndex.find(Folded(name));
    return it == m_sectionIndex.end() ? NULL : it->second;
}

CHMIniFile::Key* CHMIniFile::FindKey(Section* section, const char* name)
{
    if (!section)
        return NULL;
    auto it = section->index.find(Folded(name));
    return it == section->index.end() ? NULL : it->second;
}

// The caller has looked the name up and not found it: a second section of that name would take
// over the index entry and hide the first. The pointer returned stays good while the list grows,
// because the list holds pointers to the sections, not the sections themselves.
CHMIniFile::Section* CHMIniFile::AddSection(const char* name)
{
    std::unique_ptr<Section> added(new Section);
    Section* s = added.get();
    if (IsNameless(name))
    {
        added->named = false;
        m_sections.insert(m_sections.begin(), std::move(added));
        m_pNameless = s;
    }
    else
    {
        added->named = true;
        added->name = name;
        m_sections.push_back(std::move(added));
        try
        {
            m_sectionIndex[Folded(name)] = s;
        }
        catch (const std::bad_alloc&)
        {
            // Takes the section out again so that list and index agree, then lets the caller
            // handle the lack of memory.
            m_sections.pop_back();
            throw;
        }
    }
    return s;
}

CHMIniFile::Key* CHMIniFile::AddKey(Section* section, const std::string& name)
{
    std::unique_ptr<Key> added(new Key);
    Key* k = added.get();
    added->name = name;
    added->hasValue = false;
    section->keys.push_back(std::move(added));
    try
    {
        section->index[Folded(name.c_str())] = k;
    }
    catch (const std::bad_alloc&)
    {
        section->keys.pop_back();
        throw;
    }
    return k;
}

// A line "name = a b ; note" gives the key "name" and the value "a b". Comments are not stored, so
// a Save after a change writes the file without them.
void CHMIniFile::ParseLine(char* line, Section*& current)
{
    char* p = SkipChar(line, ' ');
    if (!*p || *p == ';')
        return;

    if (*p == '[')
    {
        // The name runs to the first "]"; a header without one is no header.
        char* name = TextInBrackets(p, '[', ']');
        if (!name)
            return;
        name = TrimRightChar(SkipChar(name, ' '), ' ');
        if (!*name)
            return;
        Section* s = FindSection(name);
        if (!s)
            s = AddSection(name);
        current = s;
        return;
    }

    // The value follows the first "=" and ends at the first ";" after it.
    char* valueStart = TextBetween(p, '=', ';');
    if (!valueStart || valueStart == p + 1)
        return;
    valueStart[-1] = 0;
    std::string key = TrimRightChar(p, ' ');
    std::string value = TrimRightChar(SkipChar(valueStart, ' '), ' ');
    if (key.empty() || value.empty())
        return;

    Section* target = current;
    if (!target)
    {
        target = FindSection(NULL);
        if (!target)
            target = AddSection(NULL);
    }
    Key* k = FindKey(target, key.c_str());
    if (!k)
        k = AddKey(target, key);
    // The last of several equal keys wins but keeps the place of the first.
    k->value = value;
    k->hasValue = true;
}

std::string CHMIniFile::BuildText() const
{
    std::string text;
    text.reserve(10240);
    auto keys = [&text](const Section& s)
    {
        for (const auto& k : s.keys)
        {
            if (!k->hasValue)
                continue;
            text += k->name;
            text += '=';
            text += k->value;
            text += "\r\n";
        }
    };
    // Keys without a section must come first, since after a header they would be read back as part
    // of that section.
    for (const auto& s : m_sections)
        if (!s->named)
            keys(*s);
    for (const auto& s : m_sections)
    {
        if (!s->named)
            continue;
        text += "\r\n[";
        text += s->name;
        text += "]\r\n";
        keys(*s);
    }
    return text;
}

// Without changes it returns TRUE and writes nothing, even when a path is given. passPhrase counts
// only together with pEncipher; when pEncipher is NULL, the form and the phrase from the load are
// used.
BOOL CHMIniFile::Save(const char* path, const BOOL* pEncipher, const char* passPhrase)
{
    Guard guard(&m_lock);
    if (!m_bModified || !m_bLoaded)
    {
        m_bModified = FALSE;
        return TRUE;
    }
    const char* target = (path && *path) ? path : (m_szPath[0] ? m_szPath : NULL);
    if (!target)
        return FALSE;

    BOOL encipher = m_bEncipher;
    std::string phrase = m_passPhrase;
    if (pEncipher)
    {
        encipher = *pEncipher ? TRUE : FALSE;
        if (passPhrase)
            phrase = passPhrase;
    }

    BOOL ok = FALSE;
    try
    {
        std::string text = BuildText();
        std::vector<BYTE> out;
        CRc6Cipher cipher;
        // A phrase of unusable length ends the save before a file is touched, instead of falling
        // back to plain text.
        if (!encipher || KeyCipher(cipher, phrase))
        {
            out.reserve(text.size() + 4);
            if (encipher)
            {
                UINT32 magic = kMagic;
                for (int i = 0; i < 4; ++i)
                    out.push_back((BYTE)(magic >> (8 * i)));
            }
            out.insert(out.end(), text.begin(), text.end());
            if (!text.empty())
                SecureZeroMemory(&text[0], text.size());
            if (encipher)
                cipher.Encrypt(&out[4], (int)(out.size() - 4));
            ok = WriteWholeFile(target, out.empty() ? NULL : &out[0], (UINT32)out.size());
        }
    }
    catch (const std::bad_alloc&)
    {
        ok = FALSE;
    }
    if (!phrase.empty())
        SecureZeroMemory(&phrase[0], phrase.size());
    if (ok)
        m_bModified = FALSE;
    return ok;
}

BOOL CHMIniFile::SaveAs(const char* path, BOOL encipher, const char* passPhrase)
{
    Guard guard(&m_lock);
    BOOL was = m_bModified;
    // Makes Save write even without changes. The old mark comes back afterwards, because a copy
    // elsewhere does not bring the document's own file up to date.
    m_bModified = TRUE;
    BOOL ok = Save(path, &encipher, passPhrase);
    m_bModified = was;
    return ok;
}

// Returns the length without the NUL, cut to fit: "hello" with size 4 gives "hel" and 3. A missing
// key with def NULL gives 0 and leaves the buffer alone.
int CHMIniFile::GetString(const char* section, const char* key, const char* def, char* buffer,
                          int size)
{
    if (!buffer || size <= 0 || !key)
        return 0;
    Guard guard(&m_lock);
    Key* k = FindKey(FindSection(section), key);
    const char* text;
    if (k)
    {
        if (!k->hasValue)
        {
            buffer[0] = 0;
            return 1;
        }
        text = k->value.c_str();
    }
    else if (def)
    {
        text = def;
    }
    else
    {
        return 0;
    }
    size_t n = strlen(text);
    if (n > (size_t)(size - 1))
        n = size - 1;
    memcpy(buffer, text, n);
    buffer[n] = 0;
    return (int)n;
}

int CHMIniFile::GetInt(const char* section, const char* key, int def)
{
    if (!key)
        return def;
    Guard guard(&m_lock);
    Key* k = FindKey(FindSection(section), key);
    if (!k || !k->hasValue)
        return def;
    // def does not cover a value that is no number: atoi makes 12 of "12px" and 0 of "abc".
    return atoi(k->value.c_str());
}

void CHMIniFile::WriteString(const char* section, const char* key, const char* value)
{
    if (!key || !value || strlen(key) > kMaxName)
        return;
    Guard guard(&m_lock);
    m_bModified = TRUE;
    try
    {
        Section* s = FindSection(section);
        if (!s)
        {
            if (!IsNameless(section) && strlen(section) > kMaxName)
                return;
            s = AddSection(section);
        }
        Key* k = FindKey(s, key);
        if (!k)
            k = AddKey(s, key);
        if (strlen(value) > kMaxLine)
        {
            // A value over kMaxLine bytes is not stored: the key stays, without a value, and
            // BuildText leaves it out.
            k->value.clear();
            k->hasValue = false;
        }
        else
        {
            k->value = value;
            k->hasValue = true;
        }
    }
    catch (const std::bad_alloc&)
    {
    }
}

void CHMIniFile::WriteInt(const char* section, const char* key, int n)
{
    char text[16];
    sprintf(text, "%0d", n);
    WriteString(section, key, text);
}

BOOL CHMIniFile::DeleteSection(const char* section)
{
    Guard guard(&m_lock);
    Section* s = FindSection(section);
    if (!s)
        return TRUE;
    // The index entry goes before the section is freed, so nothing points to a section that is
    // gone.
    if (s == m_pNameless)
        m_pNameless = NULL;
    else
        m_sectionIndex.erase(Folded(section));
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
    {
        if (it->get() == s)
        {
            m_sections.erase(it);
            break;
        }
    }
    m_bModified = TRUE;
    return TRUE;
}

BOOL CHMIniFile::DeleteKey(const char* section, const char* key)
{
    if (!key)
        return FALSE;
    Guard guard(&m_lock);
    Section* s = FindSection(section);
    Key* k = FindKey(s, key);
    if (k)
    {
        s->index.erase(Folded(key));
        for (auto it = s->keys.begin(); it != s->keys.end(); ++it)
        {
            if (it->get() == k)
            {
                s->keys.erase(it);
                break;
            }
        }
        m_bModified = TRUE;
    }
    return TRUE;
}

int CHMIniFile::GetSectionNames(char* buffer, int size)
{
    if (!buffer || size < 2)
        return 0;
    Guard guard(&m_lock);
    // The pointers lead into the sections themselves, so the lock is held until FillNames has
    // copied the names.
    std::vector<const std::string*> names;
    for (const auto& s : m_sections)
        if (s->named && !s->name.empty())
            names.push_back(&s->name);
    if (names.empty())
        return 0;
    return FillNames(names, buffer, size);
}

// Lists keys without a value as well. An unknown section and one without keys both give 0 and
// leave the buffer alone.
int CHMIniFile::GetKeyNames(const char* section, char* buffer, int size)
{
    if (!buffer || size < 2)
        return 0;
    Guard guard(&m_lock);
    Section* s = FindSection(section);
    if (!s)
        return 0;
    std::vector<const std::string*> names;
    for (const auto& k : s->keys)
        if (!k->name.empty())
            names.push_back(&k->name);
    if (names.empty())
        return 0;
    return FillNames(names, buffer, size);
}
