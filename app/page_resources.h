// A downloaded page's resources: the queue of the remote pictures a page
// view still has to fetch into the page's folder, and the naming rules of
// the local copies. The page view's own operations (CollectResources,
// FetchRemoteImage, ImageFetchDone, EstimateDownloadSize...) are defined
// with them in page_resources.cpp. All of it runs on the user-interface
// thread, where the downloads report too.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"
#include "toolbox/result.h"

class cPictureRef;

// The save dialog's title for a downloaded page.
inline constexpr std::uint32_t kDownloadSaveTitle = 5042;
class PPageView;

class cImageFetchQueue {
public:
    // Links resolve against pageLink; local copies go into folderPath (a
    // length-prefixed path ending in "/").
    cImageFetchQueue(const cLinkRef& pageLink, const unsigned char* folderPath, PPageView* view);
    virtual void Process(bool& changed);
    // Queues a copy of the picture's URL at the front, unless it is queued.
    virtual void AddUnique(cPictureRef* picture);
    virtual ~cImageFetchQueue();
    cImageFetchQueue(const cImageFetchQueue&) = delete;
    cImageFetchQueue& operator=(const cImageFetchQueue&) = delete;

    // The last queued URL's registered picture (none when it has gone), the
    // entry removed; none when the queue is empty.
    cPictureRef* PopLast();
    bool Empty() const { return urls_.empty(); }
    std::size_t Count() const { return urls_.size(); }
    const cLinkRef& PageLink() const { return pageLink_; }
    const unsigned char* FolderPath() const { return folder_; }

    // The local name for an absolute picture URL: the same URL keeps its
    // name; another URL never takes a name this page already gave
    // ("logo.gif", then "logo_2.gif").
    std::string ClaimLocalName(const std::string& url);

private:
    PPageView* view_;
    std::vector<std::unique_ptr<cLinkRef>> urls_;
    cLinkRef pageLink_;
    Str255 folder_;
    std::map<std::string, std::string> claimed_;  // local name -> URL
};

// The name a remote picture is stored under: the URL's last path component
// ("%20" as blanks), its extension ".gif" unless ".gif", ".jpeg" or ".jpg",
// with SafeLocalName's rules.
std::string LocalImageName(const cLinkRef& url);
// Each of ? * < > " : | becomes "_"; a leading "." too; an empty name is
// "untitled".
std::string SafeLocalName(std::string name);
// The folder of a path: up to and with its last "/" (a backslash is a
// file name character here).
std::string FolderOfPath(const std::string& path);
// The name proposed for a downloaded page: the URL's last component, or
// "untitled"; a name whose extension is not a known one gets the
// preferred HTML extension in place of its own. -508 when the URL does
// not split.
ResultCode ProposeDownloadName(const cLinkRef& link, std::string& name);
// When both are given, the link is made absolute against the base.
ResultCode ResolveAgainstPageBase(const cLinkRef* base, cLinkRef* link);
// A link of a downloaded page as the server meant it: a "file:" URL the
// reader made from a relative one is taken back to its text relative to
// the page at pagePath and resolved against base; a link that is only a
// fragment, and other absolute URLs, stay. True when the link changed.
bool MakeRemoteLink(cLinkRef& link, const unsigned char* pagePath, const cLinkRef& base);
