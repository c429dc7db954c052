// Where configqz finds the viewer images it copies into documents, by name: beside configqz
// itself (a build tree, or the installed kivo beside an installed configqz), then in the
// installed image folder, lib/kivo under the prefix configqz runs from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace configqz {

// An image configqz can copy when no --viewer is given.
struct ViewerImage {
  std::string_view file;      // "KIVO.EXE"
  std::string_view what;      // "the DOS viewer"
  std::string_view howToGet;  // "make dos builds it"
};

inline constexpr ViewerImage kNativeViewer = {"kivo", "the viewer", "make builds it"};
// The images documents are made from: portable (static) by default, or shared.
inline constexpr ViewerImage kPortableViewer = {"kivo-image", "the portable viewer image",
                                                "make builds it"};
inline constexpr ViewerImage kSharedViewer = {"kivo-image-shared", "the shared viewer image",
                                              "make builds it"};
inline constexpr ViewerImage kDosViewer = {"KIVO.EXE", "the DOS viewer", "make dos builds it"};

// The folders searched, in order, for configqz at programDirectory.
std::vector<std::string> ViewerImageFolders(const std::string& programDirectory);

// The path of the image; refuses, for command, saying that it is not installed, where it was
// looked for and how to get it.
std::string FindViewerImage(const ViewerImage& image, std::string_view command);

}  // namespace configqz
