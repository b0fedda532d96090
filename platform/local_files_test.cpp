#include "platform/local_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace hw::platform {
namespace {

TEST(LocalFiles, PathOfARequest) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"receipt://localhost/home/u/receipts/taxi.png", "/home/u/receipts/taxi.png"},
      {"receipt://localhost/home/u/my%20receipts/caf%C3%A9%23.pdf", "/home/u/my receipts/café#.pdf"},
      {"receipt://localhost/home/u/taxi.png?x=1#page=2", "/home/u/taxi.png"},
      // Another scheme, host, port or user; no path; an encoded NUL.
      {"app://localhost/home/u/taxi.png", std::nullopt},
      {"file:///home/u/taxi.png", std::nullopt},
      {"receipt://example.com/home/u/taxi.png", std::nullopt},
      {"receipt://localhost:80/home/u/taxi.png", std::nullopt},
      {"receipt://u@localhost/home/u/taxi.png", std::nullopt},
      {"receipt:///home/u/taxi.png", std::nullopt},
      {"receipt://localhost", std::nullopt},
      {"receipt://localhost/home/u/taxi.png%00.txt", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(local_file_path(c.uri, "receipt"), c.path) << c.uri;
}

std::string png_bytes() { return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16); }

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

const std::vector<std::string> kViewerTypes = {"image/png", "image/jpeg", "image/gif", "image/webp", "application/pdf"};

LocalFileScheme scheme_admitting(const std::set<std::string>& admitted, std::vector<std::string> types = kViewerTypes) {
  return {"receipt", "main", [admitted](std::string_view path) { return admitted.count(std::string(path)) > 0; },
          std::move(types)};
}

std::string uri_of(const std::filesystem::path& p) { return "receipt://localhost" + p.string(); }

// The same file (device and inode) as `path`.
bool same_file(int fd, const std::filesystem::path& path) {
  struct stat a {}, b {};
  return fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A folder of its own, named without any link (the temporary folder may be reached through one).
struct Folder {
  test::TempDir dir;
  std::filesystem::path root = std::filesystem::canonical(dir.path());
};

// Both ways of opening follow no link anywhere in the path, and open the very
// file the path names when there is none.
TEST(LocalFiles, OpensFollowingNoLink) {
  Folder f;
  const auto& root = f.root;
  std::filesystem::create_directories(root / "receipts" / "2025");
  const std::filesystem::path png = root / "receipts" / "2025" / "taxi.png";
  write_file(png, png_bytes());
  std::filesystem::create_symlink(png, root / "link.png");
  std::filesystem::create_symlink(root / "receipts", root / "alias");
  std::filesystem::create_symlink(root / "receipts" / "2025", root / "receipts" / "latest");
  const int held = open(png.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);

  struct Case {
    std::string path;
    bool opens;
  } cases[] = {
      {png.string(), true},
      {"/" + png.string(), true},
      {(root / "receipts" / "2025" / ".." / "2025" / "taxi.png").string(), true},
      {(root / "receipts").string(), true},  // a folder opens; the scheme then refuses it
      {(root / "link.png").string(), false},                        // the file's own name a link
      {(root / "receipts" / "latest" / "taxi.png").string(), false},  // its folder a link
      {(root / "alias" / "2025" / "taxi.png").string(), false},       // a link higher up
      {(root / "alias").string(), false},
      {"/proc/self/fd/" + std::to_string(held), false},             // the kernel's own links
      {png.string() + "/", false},
      {(root / "gone.png").string(), false},
  };
  for (const auto& open_path : {open_without_links, open_without_links_by_walk}) {
    for (const Case& c : cases) {
      const int fd = open_path(c.path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      EXPECT_EQ(fd >= 0, c.opens) << c.path;
      if (fd >= 0) {
        EXPECT_TRUE(same_file(fd, c.path)) << c.path;
        close(fd);
      }
    }
  }
  close(held);
}

// Only an admitted path is opened, and only when it is a regular file reached
// through no link: a link put in the place of the file that was admitted, or
// of a folder on its way, is not followed.
TEST(LocalFiles, OpensOnlyAdmittedRegularFiles) {
  Folder f;
  const auto& root = f.root;
  const std::filesystem::path png = root / "taxi.png";
  write_file(png, png_bytes());
  const std::filesystem::path link = root / "link.png";
  std::filesystem::create_symlink(png, link);
  const std::filesystem::path fifo = root / "pipe.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path folder = root / "folder.png";
  std::filesystem::create_directory(folder);
  const std::filesystem::path other = root / "other.png";
  write_file(other, png_bytes());
  // A folder of receipts moved away after its receipt was stored, a link to it in its place.
  const std::filesystem::path swapped = root / "march" / "hotel.png";
  std::filesystem::create_directory(root / "march");
  write_file(swapped, png_bytes());
  std::filesystem::rename(root / "march", root / "march-was");
  std::filesystem::create_symlink(root / "march-was", root / "march");
  // A link higher up on the path.
  std::filesystem::create_directories(root / "real" / "april");
  write_file(root / "real" / "april" / "bus.png", png_bytes());
  std::filesystem::create_symlink(root / "real", root / "via");
  const std::filesystem::path middle = root / "via" / "april" / "bus.png";

  const LocalFileScheme scheme = scheme_admitting(
      {png, link, fifo, folder, swapped, middle, png.string() + "/", (root / "gone.png").string()});
  const auto opened = open_local_file(uri_of(png), scheme);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->size(), 16);
  EXPECT_EQ(opened->type(), "image/png");
  EXPECT_EQ(fcntl(opened->fd(), F_GETFL) & O_ACCMODE, O_RDONLY);
  EXPECT_EQ(lseek(opened->fd(), 0, SEEK_CUR), 0);  // served from its first byte
  for (const std::string& refused : {link.string(), fifo.string(), folder.string(), other.string(), swapped.string(),
                                     middle.string(), png.string() + "/", (root / "gone.png").string()}) {
    EXPECT_FALSE(open_local_file(uri_of(refused), scheme)) << refused;
  }
  EXPECT_FALSE(open_local_file(uri_of(png), LocalFileScheme{"receipt", "main", nullptr, kViewerTypes}));
}

// A file is served only as the type its first bytes show, and only when that
// is one of the scheme's types: never by its name.
TEST(LocalFiles, ServesOnlyTheTypesItsBytesShow) {
  Folder f;
  struct Case {
    const char* name;
    std::string bytes;
    const char* type;  // nullptr: refused
  } cases[] = {
      {"taxi.png", png_bytes(), "image/png"},
      {"taxi.jpg", std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10), "image/jpeg"},
      {"taxi.gif", "GIF89a\x01\0\x01\0", "image/gif"},
      {"old.gif", "GIF87a\x01\0\x01\0", "image/gif"},
      {"taxi.webp", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "image/webp"},
      {"bill.pdf", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", "application/pdf"},
      // Named as an image, no image inside; the types the viewer draws nothing of.
      {"named.png", "not an image at all\n", nullptr},
      {"passwd", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/usr/sbin/nologin\n", nullptr},
      {"page.png", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", nullptr},
      {"sound.webp", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), nullptr},
      {"bitmap.png", "BM\x36\0\0\0\0\0\0\0\x36\0\0\0", nullptr},
      {"gif88.gif", "GIF88a\x01\0\x01\0", nullptr},
      {"pdf.pdf", "%PDF", nullptr},
      {"cut.png", std::string("\x89PNG\r\n", 6), nullptr},
      {"empty.png", "", nullptr},
  };
  std::set<std::string> admitted;
  for (const Case& c : cases) {
    write_file(f.root / c.name, c.bytes);
    admitted.insert(f.root / c.name);
  }
  const LocalFileScheme scheme = scheme_admitting(admitted);
  for (const Case& c : cases) {
    const auto opened = open_local_file(uri_of(f.root / c.name), scheme);
    ASSERT_EQ(opened.has_value(), c.type != nullptr) << c.name;
    if (opened) {
      EXPECT_EQ(opened->type(), c.type) << c.name;
      EXPECT_EQ(opened->size(), static_cast<std::int64_t>(c.bytes.size())) << c.name;
    }
  }
  // A type the scheme does not list is refused, though the bytes show it.
  EXPECT_FALSE(open_local_file(uri_of(f.root / "bill.pdf"), scheme_admitting(admitted, {"image/png"})));
  EXPECT_TRUE(open_local_file(uri_of(f.root / "taxi.png"), scheme_admitting(admitted, {"image/png"})));
}

}  // namespace
}  // namespace hw::platform
