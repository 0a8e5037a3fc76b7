// The generator's tests: the rule tables, the texts and draws around them, the properties, and
// the odds of the repeats that end early and of the paper options.
int runBasicTests(int argc, char** argv);
int runRuleTests(int argc, char** argv);
int runPropertyTests(int argc, char** argv);
int runOddsTests(int argc, char** argv);
int runOptionTests(int argc, char** argv);

int main(int argc, char** argv) {
  int failed = 0;
  failed += runBasicTests(argc, argv);
  failed += runRuleTests(argc, argv);
  failed += runPropertyTests(argc, argv);
  failed += runOddsTests(argc, argv);
  failed += runOptionTests(argc, argv);
  return failed;
}
