// GoogleTest main for the window tests: one QApplication for all of them.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
#ifdef PROMBIN_TEST_PLATFORM
  qputenv("QT_QPA_PLATFORM", PROMBIN_TEST_PLATFORM); // the one these tests need
#else
  // CTest sets the platform, but test discovery and a run by hand may not.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#ifdef _WIN32
  const bool ownRuntime = false; // no XDG runtime directory there
  const char* runtime = "";
#else
  // Qt wants a private (0700) runtime directory; mkdtemp makes one.
  char runtime[] = "/tmp/prombin-ui-tests-XXXXXX";
  const bool ownRuntime = mkdtemp(runtime) != nullptr;
  if (ownRuntime) qputenv("XDG_RUNTIME_DIR", runtime);
#endif

  int result = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (ownRuntime) {
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
  }
  return result;
}
