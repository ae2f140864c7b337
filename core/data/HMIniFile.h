// An ini document held in memory behind its own re-entrant lock: ordered sections of ordered
// key/value pairs, read and changed with operations shaped like the profile functions. On disk
// it is plain text or the enciphered form (magic 0xED02BE01, then the text under RC6).
#pragma once

#include <windows.h>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CHMIniFile
{
public:
    enum
    {
        kMagic = 0xED02BE01,
        kMaxLine = 8191,
        kMaxName = 8192,
        kMinPassPhrase = 4,
        kMaxPassPhrase = 35
    };

    CHMIniFile();
    virtual ~CHMIniFile();

    // Reads the whole file (with create, a missing file is created empty) and loads it.
    BOOL LoadFile(const char* path, BOOL encipher = FALSE, const char* passPhrase = NULL,
                  BOOL create = FALSE);
    // Loads a copy of the data, plain or enciphered; encipher is the form later saves write.
    // A pass phrase of fewer than 4 or more than 35 characters is refused.
    BOOL LoadFromMemory(const void* data, UINT size, BOOL encipher = FALSE,
                        const char* passPhrase = NULL);
    // Writes a loaded, changed document (to path, else the file it was loaded from) through a
    // temporary file renamed into place. pEncipher NULL: the document's own form and pass
    // phrase. 0 when there is no path, the pass phrase cannot key the cipher or the file
    // cannot be written; the document then stays modified.
    BOOL Save(const char* path = NULL, const BOOL* pEncipher = NULL, const char* passPhrase = NULL);
    // Writes the document to path even when unchanged.
    BOOL SaveAs(const char* path, BOOL encipher, const char* passPhrase = NULL);
    // Saves a changed document, then empties it.
    void Close();

    int GetString(const char* section, const char* key, const char* def, char* buffer, int size);
    int GetInt(const char* section, const char* key, int def);
    void WriteString(const char* section, const char* key, const char* value);
    void WriteInt(const char* section, const char* key, int n);
    BOOL DeleteSection(const char* section);
    BOOL DeleteKey(const char* section, const char* key);
    int GetSectionNames(char* buffer, int size);
    int GetKeyNames(const char* section, char* buffer, int size);

    BOOL IsModified() const { return m_bModified; }
    BOOL IsLoaded() const { return m_bLoaded; }
    BOOL IsEnciphered() const { return m_bEncipher; }
    const char* GetPath() const { return m_szPath; }

    // The pass phrase used when a load is given none (a setting; default "KESTRAVO").
    static BOOL SetDefaultPassPhrase(const char* passPhrase);
    static const char* GetDefaultPassPhrase();
    static const char* const kDefaultPassPhrase;

private:
    struct Key
    {
        std::string name;
        std::string value;
        bool hasValue;
    };
    // Sections and keys are kept in file order (for saving and the name lists) and found
    // through indexes by their names folded to lower case as _stricmp folds them.
    struct Section
    {
        std::string name;
        bool named;
        std::vector<std::unique_ptr<Key>> keys;
        std::unordered_map<std::string, Key*> index;
    };

    CHMIniFile(const CHMIniFile&) = delete;
    CHMIniFile& operator=(const CHMIniFile&) = delete;

    Section* FindSection(const char* name);
    Key* FindKey(Section* section, const char* name);
    // Adds a section (nameless ones go first) or a key to its section; the name must be new.
    Section* AddSection(const char* name);
    Key* AddKey(Section* section, const std::string& name);
    void ParseLine(char* line, Section*& current);
    std::string BuildText() const;
    void Clear();

    BOOL m_bModified;
    CRITICAL_SECTION m_lock;
    std::vector<std::unique_ptr<Section>> m_sections;
    std::unordered_map<std::string, Section*> m_sectionIndex;
    Section* m_pNameless;
    char m_szPath[MAX_PATH];
    BOOL m_bEncipher;
    std::string m_passPhrase;
    bool m_hasPassPhrase;
    BOOL m_bLoaded;
};
