/* Holds an exclusive lock on a SQLite database, as another program writing to
 * it would: every reader and writer gets "database is locked" meanwhile.
 *
 *   hourwick-db-lock FILE    prints "locked" once it holds the lock; lets go
 *                            and exits when its standard input closes
 */
#include <sqlite3.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  sqlite3* db = NULL;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK) {
    printf("error %s\n", sqlite3_errmsg(db));
    return 1;
  }
  sqlite3_busy_timeout(db, 5000);
  char* message = NULL;
  if (sqlite3_exec(db, "BEGIN EXCLUSIVE", NULL, NULL, &message) != SQLITE_OK) {
    printf("error %s\n", message ? message : "BEGIN EXCLUSIVE failed");
    return 1;
  }
  printf("locked\n");
  fflush(stdout);
  while (getchar() != EOF) {
  }
  sqlite3_exec(db, "ROLLBACK", NULL, NULL, NULL);
  sqlite3_close(db);
  return 0;
}
