# Random purchases for the batch benchmarks: maturities of 1 to 45 years, every
# frequency, prices of 80 to 120, the same lines for the same count.
#   awk -v n=LINES -f bench/purchases.awk
BEGIN {
    srand(17);
    for (i = 1; i <= n; i++) {
        f = int(rand() * 3); freq = f == 0 ? 1 : (f == 1 ? 2 : 4);
        ty = 2000 + int(rand() * 25); ry = ty + 1 + int(rand() * 45);
        printf "Titolo %d;IT%010d;%02d/%02d/%d;%.2f;%.2f;%d;%02d/%02d/%d;%.3f;%d;%02d/%02d/%d;100\n",
            i, i, 1 + int(rand() * 28), 1 + int(rand() * 12), ty - 1 - int(rand() * 5),
            90 + rand() * 10, rand() * 8, freq,
            1 + int(rand() * 28), 1 + int(rand() * 12), ty, 80 + rand() * 40,
            1000 * (1 + int(rand() * 100)), 1 + int(rand() * 28), 1 + int(rand() * 12), ry;
    }
}
