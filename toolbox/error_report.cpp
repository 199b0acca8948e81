/*
 * Turns a result code into text and shows it in a notice with the stop icon. ReportError leaves
 * the choice between a string-table message and the plain number to ReportErrorText, and shows
 * nothing when that answers false.
 */
#include "toolbox/error_report.h"

#include <algorithm>
#include <string>

#include "platform/string_table.h"
#include "platform/user_notice.h"
#include "toolbox/pstring.h"

void LoadStringP(unsigned char* buffer, int base, int offset) {
    std::string text;
    platform::LookupString(base + offset, text);
    PStringAssignBytes(buffer, text.data(), static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 255)));
}

bool ReportErrorText(ResultCode code, unsigned char* text) {
    text[0] = 0;
    if (code == kNoErr || code == kUserCanceledErr) return false;
    int n = 0;
    switch (code) {
        case kMemFullErr: n = 1; break;
        case kUrlNotLocalErr: n = 3; break;
        case kFileTypeNotSupported: n = 4; break;
        case kFrameHasNoName: n = 5; break;
        case kFileNotFoundErr: n = 8; break;
        default: break;
    }
    // n is still 0 for a code without a message of its own; kFileNotFoundErr gives 8 and so loads
    // string 27010 + 8 = 27018.
    if (n)
        LoadStringP(text, kReportErrorStrings, n);
    else
        NumberToPString(code, text);
    return true;
}

void ReportError(ResultCode code) {
    Str255 text;
    if (!ReportErrorText(code, text)) return;
    platform::Notice notice;
    notice.icon = platform::NoticeIcon::Stop;
    notice.text = PStringText(text);
    platform::CurrentUserNotice().Show(notice);
}
