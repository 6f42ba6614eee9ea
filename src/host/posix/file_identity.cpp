#include "host/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace froze {

namespace {

// More links in a row than this is a loop; the system gives up there too.
constexpr int linkLimit = 40;

// Where a file of this name would be created: through every link, to the name at the end.
std::string creationPath(const std::string& path) {
    std::filesystem::path at(path);
    std::error_code error;
    for (int links = 0; links < linkLimit && std::filesystem::is_symlink(at, error); ++links) {
        const std::filesystem::path target = std::filesystem::read_symlink(at, error);
        if (error) break;
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    const std::filesystem::path whole = std::filesystem::weakly_canonical(std::filesystem::absolute(at, error), error);
    return (error ? at : whole).lexically_normal().string();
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
