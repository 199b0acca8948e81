// The typed file choosers through which the element dialogs ask the user for
// an image, page, script, applet, movie or any file. Each shows the open
// dialog of platform/file_chooser.h with its filter string.
#pragma once
#include <string>

#include "toolbox/pstring.h"
#include "toolbox/result.h"

// String ids of the choosers' filters.
inline constexpr int kAnyFileFilter = 20009;
inline constexpr int kHtmlFileFilter = 20011;
inline constexpr int kImageFileFilter = 20012;
inline constexpr int kAppletFileFilter = 20013;
inline constexpr int kScriptFileFilter = 20014;
inline constexpr int kMovieFileFilter = 20015;

struct cChooserReply {
    bool chosen = false;
    Str255 path = {0};
};

// The chosen full path, or empty with -128 when the user cancels; -50
// (empty) when the path would not fit in 255 bytes, since a cut path names
// another file.
ResultCode ChooseFileToString(std::string& path, int filterId);
// Fills the reply; a refused or cancelled choice leaves it unchosen with an
// empty path.
ResultCode ChooseFile(int filterId, cChooserReply* reply);

bool ChooseImageFile(cChooserReply* reply);
bool ChooseHtmlFile(cChooserReply* reply);
bool ChooseScriptFile(cChooserReply* reply);
bool ChooseAppletFile(cChooserReply* reply);
bool ChooseMovieFile(cChooserReply* reply);
bool ChooseAnyFile(cChooserReply* reply);
