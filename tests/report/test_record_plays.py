"""--record's default video, H.264 in MP4, plays in Chromium at the client size."""
import os
import subprocess

from conftest import ROOT
from test_report import start_browser


def test_the_h264_recording_plays_in_chromium(tmp_path):
    os.symlink(os.path.join(ROOT, "Data"), tmp_path / "Data")
    (tmp_path / "main.INI").write_text("[Screen]\nWidth=800\nHeight=600\n")
    done = subprocess.run([os.environ["SWIMLAB_BINARY"], "--headless", "--generations", "0", "--frames", "120",
                           "--record", "run.mp4"], cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    (tmp_path / "play.html").write_text('<video id="video" muted src="run.mp4"></video>')
    browser, profile = start_browser()
    try:
        browser.get((tmp_path / "play.html").as_uri())
        played = browser.execute_async_script(
            "const done = arguments[0]; const video = document.getElementById('video');"
            "video.onerror = () => done('cannot play: ' + (video.error && video.error.message));"
            "video.play().then(() => setTimeout(() => done([video.videoWidth, video.videoHeight, video.currentTime,"
            " video.duration]), 500)).catch(error => done('cannot play: ' + error));")
    finally:
        browser.quit()
        subprocess.run(["rm", "-rf", profile])
    width, height, time, duration = played
    assert (width, height, duration) == (800, 600, 2)  # 120 frames at 60 a second
    assert time > 0
