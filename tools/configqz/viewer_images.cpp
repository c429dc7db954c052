// The one lookup of viewer images. The installed folder is found from configqz's own path,
// so an installation works under any prefix and unpacked anywhere.
#include "configqz/viewer_images.h"

#include <sys/stat.h>

#include "configqz/failure.h"
#include "configqz/file_io.h"

// The image folder under the prefix, as the install rules put it.
#ifndef KIVO_IMAGE_DIR
#define KIVO_IMAGE_DIR "lib/kivo"
#endif

namespace configqz {

namespace {

// "/usr/bin" -> "/usr"; "/" stays "/".
std::string Parent(const std::string& directory) {
  const size_t slash = directory.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "";
  return directory.substr(0, slash);
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> ViewerImageFolders(const std::string& programDirectory) {
  return {programDirectory, Parent(programDirectory) + "/" KIVO_IMAGE_DIR};
}

std::string FindViewerImage(const ViewerImage& image, std::string_view command) {
  std::string looked;
  for (const std::string& folder : ViewerImageFolders(ProgramDirectory())) {
    const std::string path = folder + "/" + std::string(image.file);
    if (IsFile(path)) return path;
    looked += (looked.empty() ? "" : " or ") + path;
  }
  Refuse(std::string(command) + ": " + std::string(image.what) + " is not installed: no " + looked +
         "; " + std::string(image.howToGet) + ", or name one with --viewer FILE");
}

}  // namespace configqz
