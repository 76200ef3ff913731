/* The same bubble sort in C, as the limit: doubles, the array from 1. */
#include <stdio.h>
static double a[20001];
int main(void) {
  long n;
  if (scanf("%ld", &n) != 1 || n < 2 || n > 20000) return 1;
  double x = 1;
  for (long i = 1; i <= n; ++i) {
    x = (double)(((long)x * 13 + 7) % 1009);
    a[i] = x * 10 + (double)(i % 10);
  }
  for (long i = 1; i <= n - 1; ++i)
    for (long j = 1; j <= n - i; ++j)
      if (a[j] > a[j + 1]) { double t = a[j]; a[j] = a[j + 1]; a[j + 1] = t; }
  printf("RIS %.0f %.0f %.0f\n", a[1], a[n / 2], a[n]);
  return 0;
}
