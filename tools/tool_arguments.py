"""The Python tools' command lines, parsed by argparse with the tools' own refusals: a bad argument is one line and
exit status 2, which the tool's main prints (its usage line for what argparse refuses: a missing argument, an option
without its value), and an option given twice is refused rather than the last one taken."""
import argparse


class BadArguments(Exception):
    """The refusal's line, or None for the tool's usage line."""

    def __init__(self, message=None):
        super().__init__(message)
        self.message = message


class Parser(argparse.ArgumentParser):
    """Options spelt out whole, no --help of argparse's (the tools' docstrings and usage lines are theirs)."""

    def __init__(self):
        super().__init__(add_help=False, allow_abbrev=False)

    def error(self, message):
        raise BadArguments()

    def parse(self, argv):
        """The options, and what argparse does not know (unknown options and extra arguments), in order."""
        return self.parse_known_intermixed_args(argv)


class Once(argparse.Action):
    """Stores an option's value, or True for a flag (nargs=0); a second one is refused."""

    def __call__(self, parser, namespace, values, option_string=None):
        if getattr(namespace, self.dest) is not None:
            raise BadArguments(f"{option_string} is given twice")
        setattr(namespace, self.dest, True if self.nargs == 0 else values)
