/* The same matrix product in C, as the limit: doubles, rows and columns from 1. */
#include <stdio.h>
static double a[201][201], b[201][201], c[201][201];
int main(void) {
  long n;
  if (scanf("%ld", &n) != 1 || n < 1 || n > 200) return 1;
  for (long i = 1; i <= n; ++i)
    for (long j = 1; j <= n; ++j) { a[i][j] = (double)((i + j) % 10); b[i][j] = (double)((i * j) % 10); }
  for (long i = 1; i <= n; ++i)
    for (long j = 1; j <= n; ++j) {
      double s = 0;
      for (long k = 1; k <= n; ++k) s += a[i][k] * b[k][j];
      c[i][j] = s;
    }
  double t = 0;
  for (long i = 1; i <= n; ++i) t += c[i][i];
  printf("RIS %.0f\n", t);
  return 0;
}
