/* The same recursive Fibonacci in C, as the limit: the argument and the result in
   globals, the pending values on the explicit stacks P and Q, as the T-Code has them. */
#include <stdio.h>
static double p[101], q[101], f, m;
static int d;
static void fibo(void) {
  if (m < 2) { f = m; return; }
  ++d; p[d] = m;
  m = m - 1; fibo(); q[d] = f;
  m = p[d] - 2; fibo(); f = f + q[d];
  --d;
}
int main(void) {
  long n;
  if (scanf("%ld", &n) != 1 || n < 0 || n > 60) return 1;
  m = (double)n;
  fibo();
  printf("RIS %.0f\n", f);
  return 0;
}
