/*
 * Asks the user for a file and hands its path back as a string or a length-prefixed reply. The
 * typed choosers differ only in their filter id; they go through Choose and ChooseFile to
 * ChooseFileToString, which turns a cancelled dialog or an overlong path into a result code.
 */
#include "toolbox/file_chooser.h"

#include "platform/file_chooser.h"
#include "platform/string_table.h"

ResultCode ChooseFileToString(std::string& path, int filterId) {
    path.clear();
    std::string filter;
    platform::LookupString(filterId, filter);
    std::string chosen;
    if (!platform::CurrentFileChooser().ChooseFileToOpen(filter, chosen) || chosen.empty())
        return kUserCanceledErr;
    // The length prefix of the reply is a single byte, so 255 is the most ChooseFile can pass on.
    // On this return path is still empty from the clear above.
    if (chosen.size() > 255) return kParamErr;
    path = chosen;
    return kNoErr;
}

ResultCode ChooseFile(int filterId, cChooserReply* reply) {
    reply->chosen = false;
    reply->path[0] = 0;
    std::string path;
    const ResultCode r = ChooseFileToString(path, filterId);
    if (r != kNoErr) return r;
    PStringAssignBytes(reply->path, path.data(), static_cast<std::int32_t>(path.size()));
    reply->chosen = true;
    return kNoErr;
}

namespace {

bool Choose(int filterId, cChooserReply* reply) {
    // Any failure leaves the reply unchosen, which is all these callers ask.
    static_cast<void>(ChooseFile(filterId, reply));
    return reply->chosen;
}

}  // namespace

bool ChooseImageFile(cChooserReply* reply) { return Choose(kImageFileFilter, reply); }
bool ChooseHtmlFile(cChooserReply* reply) { return Choose(kHtmlFileFilter, reply); }
bool ChooseScriptFile(cChooserReply* reply) { return Choose(kScriptFileFilter, reply); }
bool ChooseAppletFile(cChooserReply* reply) { return Choose(kAppletFileFilter, reply); }
bool ChooseMovieFile(cChooserReply* reply) { return Choose(kMovieFileFilter, reply); }
bool ChooseAnyFile(cChooserReply* reply) { return Choose(kAnyFileFilter, reply); }
