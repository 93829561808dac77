// Writes the bundled sample movie to the path given.
#include <exception>
#include <iostream>

#include "support/sample_movie.hpp"
#include "support/test_files.hpp"

// Takes exactly one argument, the output path. Exits with 2 on a wrong argument count, 1 when
// making or writing the movie throws, otherwise 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sample_movie OUT.swf\n";
        return 2;
    }
    try {
        vorlenta::test::WriteBytes(argv[1], vorlenta::sample::SampleMovie());
    } catch (const std::exception& error) {
        std::cerr << "make_sample_movie: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
