#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorlenta::fuzz {

struct PageFile {
    std::string path;  // "/index.html"
    std::string body;
    bool compressed = false;  // where that makes it smaller
};

// The files in the layout of resources/web/make_page_bundle.py, each stored as it is or
// zlib-compressed.
std::vector<std::byte> PageBundleBytes(const std::vector<PageFile>& files);

// A small page of every kind of file the players serve.
std::vector<PageFile> SamplePage();

}  // namespace vorlenta::fuzz
