// report, string: the error reporter and the string table.
#include "tests/support/notice_recorder.h"
#include "probe.h"
#include "toolbox/error_report.h"
#include "toolbox/pstring.h"

namespace probe {
namespace {

// Runs two small lookups and prints their text. One hands a result code to ReportError while a
// recorder, set up beforehand, gathers the notices raised; the other loads a string by its id.
// Each takes exactly one number and answers other input with its usage text.
int Report(const Args& args) {
    long long code = 0;
    if (args.size() != 1 || !ParseInt(args[0], &code)) return Usage("report CODE");
    platform::ScopedNoticeRecorder recorder;
    ReportError(static_cast<ResultCode>(static_cast<std::uint32_t>(code)));
    for (const auto& notice : recorder.notices) PrintCp1252Line(notice.text);
    return 0;
}

int String(const Args& args) {
    long long id = 0;
    if (args.size() != 1 || !ParseInt(args[0], &id)) return Usage("string ID");
    // The text is loaded as a length-prefixed string, so PStringText converts it before printing.
    Str255 text;
    LoadStringP(text, 0, static_cast<int>(id));
    PrintCp1252Line(PStringText(text));
    return 0;
}

const Registrar registrar({
    {"report", "report CODE", "the message ReportError shows for CODE (decimal or 0x hex)", Report},
    {"string", "string ID", "the string-table text of ID", String},
});

}  // namespace
}  // namespace probe
