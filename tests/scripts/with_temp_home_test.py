"""scripts/with-temp-home leaves no temporary HOME behind, also when its command is interrupted."""
import os
import signal
import subprocess
import sys
import tempfile
import unittest

WRAPPER = sys.argv.pop(1)


class WithTempHome(unittest.TestCase):
    def setUp(self):
        self.outer = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, TMPDIR=self.outer.name)

    def tearDown(self):
        self.outer.cleanup()

    def start(self, script):
        # A session of its own stands for the terminal's foreground group, which Ctrl-C reaches whole.
        return subprocess.Popen([WRAPPER, "bash", "-c", script], env=self.env, stdout=subprocess.PIPE,
                                text=True, start_new_session=True)

    def test_the_folder_goes_whether_the_command_ends_or_is_interrupted(self):
        cases = [("ends", None, 3), ("Ctrl-C", signal.SIGINT, 130), ("TERM", signal.SIGTERM, 143)]
        for name, sig, status in cases:
            with self.subTest(name):
                wait = "exit 3" if sig is None else "sleep 60"
                run = self.start('echo "$HOME"; ' + wait)
                home = run.stdout.readline().strip()
                self.assertTrue(home.startswith(self.outer.name), home)
                if sig is not None:
                    self.assertTrue(os.path.isdir(home))
                    os.killpg(run.pid, sig)
                self.assertEqual(run.wait(timeout=30), status)
                run.stdout.close()
                self.assertEqual(os.listdir(self.outer.name), [])

    def test_the_folder_outlasts_the_commands_processes(self):
        # The command's last process writes into the folder after a TERM; nothing may be left.
        run = self.start('trap "sleep 0.5; echo late >\\"$HOME/late\\"; exit 1" TERM; echo "$HOME"; '
                         'sleep 60 & wait')
        run.stdout.readline()
        os.killpg(run.pid, signal.SIGTERM)
        run.wait(timeout=30)
        run.stdout.close()
        self.assertEqual(os.listdir(self.outer.name), [])


if __name__ == "__main__":
    unittest.main()
