// The platform key under which the hosts of the platform's controls find the platform's
// shared folder (HKEY_CURRENT_USER Software\Hollowmere\Game\<key>, value "path"): "Share"
// unless a test names another, so that tests never touch the real platform's value.
#pragma once

// NULL: the default key "Share".
const char* GetPlatformKey();
// Sets the key (NULL restores the default); the text must outlive its use.
void SetPlatformKey(const char* key);
