// The remembered login password, protected for the current Windows user
// with the system's data protection (CryptProtectData) and kept as Base64
// text in the configuration. Only the same user on the same machine can
// open it again.
#pragma once

#include <ptlib.h>

// False when the system refuses; text is then left empty.
bool ProtectPassword(const PString& password, PString& text);

// False when the text is not a protected password of this user (plain text
// of an older file, another user's entry, damaged data); password is then
// left empty.
bool UnprotectPassword(const PString& text, PString& password);
