#include "host/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

namespace froze {

namespace {

// More links in a row than this is a loop; the system gives up there too.
constexpr int linkLimit = 40;

bool isLink(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::optional<std::string> linkTarget(const std::string& path) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return std::nullopt;
        if (static_cast<std::size_t>(length) < target.size()) return target.substr(0, static_cast<std::size_t>(length));
        target.resize(2 * target.size());
    }
}

// The folder that a link's relative target starts from: none for a name alone.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    const std::size_t end = path.find_last_not_of('/', slash);
    return end == std::string::npos ? "/" : path.substr(0, end + 1);
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// The name with "." and repeated slashes gone and each "folder/.." taken out, by its text alone;
// one that ends in a folder ("a/", "a/.", "a/b/..") keeps a final slash.
std::string lexicallyNormal(const std::string& path) {
    if (path.empty()) return path;
    const bool rooted = path.front() == '/';
    std::vector<std::string> names;
    bool endsInFolder = path.back() == '/';
    for (std::size_t start = path.find_first_not_of('/'); start != std::string::npos;
         start = path.find_first_not_of('/', start)) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        start = end;
        const bool last = end == path.size();
        if (name == ".") {
            if (last) endsInFolder = true;
        } else if (name == ".." && !names.empty() && names.back() != "..") {
            names.pop_back();
            if (last) endsInFolder = true;
        } else if (name != ".." || !rooted || !names.empty()) {  // the root's ".." is the root
            names.push_back(name);
        }
    }
    std::string normal = rooted ? "/" : "";
    for (const std::string& name : names) normal += name + '/';
    if (!names.empty() && (!endsInFolder || names.back() == "..")) normal.pop_back();
    return normal.empty() ? "." : normal;
}

std::optional<std::string> realPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string whole(real);
    std::free(real);
    return whole;
}

std::optional<std::string> fromWorkingFolder(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    char* folder = getcwd(nullptr, 0);
    if (folder == nullptr) return std::nullopt;
    const std::string whole = joined(folder, path);
    std::free(folder);
    return whole;
}

bool missing(int error) { return error == ENOENT || error == ENOTDIR; }

// The longest start of `path` that exists made real (no link, "." or ".." left) and the rest
// after it; nothing when a folder on the way cannot be looked into.
std::optional<std::string> realAsFarAsItExists(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) return realPath(path);
    if (!missing(errno)) return std::nullopt;
    std::size_t existing = 0;
    for (std::size_t start = path.find_first_not_of('/'); start != std::string::npos;
         start = path.find_first_not_of('/', start)) {
        start = std::min(path.find('/', start), path.size());
        if (stat(path.substr(0, start).c_str(), &status) == 0) {
            existing = start;
        } else {
            if (!missing(errno)) return std::nullopt;
            break;
        }
    }
    if (existing == 0) return path;
    const std::optional<std::string> real = realPath(path.substr(0, existing));
    if (!real || existing == path.size()) return real;
    return *real + '/' + path.substr(existing);
}

// Where a file of this name would be created: through every link, to the name at the end.
std::string creationPath(const std::string& path) {
    std::string at = path;
    for (int links = 0; links < linkLimit && isLink(at); ++links) {
        const std::optional<std::string> target = linkTarget(at);
        if (!target) break;
        at = target->starts_with('/') ? *target : joined(folderOf(at), *target);
    }
    const std::optional<std::string> whole = fromWorkingFolder(at);
    const std::optional<std::string> real = whole ? realAsFarAsItExists(*whole) : std::nullopt;
    return lexicallyNormal(real ? *real : at);
}

FileIdentity identityOf(const struct stat& status) {
    FileIdentity identity;
    identity.kind = S_ISREG(status.st_mode) ? FileIdentity::Kind::Regular : FileIdentity::Kind::Other;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.number = static_cast<std::uint64_t>(status.st_ino);
    return identity;
}

FileIdentity identifyDescriptor(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) == 0) return identityOf(status);
    FileIdentity none;
    none.kind = FileIdentity::Kind::Other;
    return none;
}

}  // namespace

FileIdentity identifyFile(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) return identityOf(status);
    FileIdentity missing;
    missing.createdAt = creationPath(path);
    return missing;
}

FileIdentity identifyStandardInput() { return identifyDescriptor(STDIN_FILENO); }

FileIdentity identifyStandardOutput() { return identifyDescriptor(STDOUT_FILENO); }

}  // namespace froze
