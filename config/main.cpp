// The settings tool. Its dialog is not built yet.
#include <cstdio>

int main() {
  std::fputs("quintabelle-config: the settings tool is not available yet; "
             "edit Quintabelle.ini by hand.\n", stderr);
  return 1;
}
