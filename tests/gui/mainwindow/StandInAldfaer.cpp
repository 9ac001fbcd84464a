// Stands in for Aldfaer in the tests that start it: given three trees, it only opens the first (its
// time moves to now, its contents stay), edits the second (contents and time) and leaves the third
// alone, then ends.

#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    std::error_code error;
    std::filesystem::last_write_time(argv[1], std::filesystem::file_time_type::clock::now(), error);
    if (error) {
        return 1;
    }
    std::ofstream edited(argv[2], std::ios::binary | std::ios::app);
    edited << " bewerkt";
    return edited.flush() ? 0 : 1;
}
