#pragma once

// Paths fixed when the program is built. They live in one generated unit rather than on every
// unit's command line, so that two checkouts of the same source compile to the same objects
// and share the compiler cache.
namespace quelvar::build_paths {

// The checkout the program was built from: where a build that is not packaged finds its assets.
const char* source_dir();

}  // namespace quelvar::build_paths
