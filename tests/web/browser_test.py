#!/usr/bin/python3
"""The web view in a real browser: headless Chromium, driven by Selenium.

A demo folder's reading instance (--headless) books the recorded test feed
and serves the pages.  The browser logs in, opens the live page and sees a
call booked after the page opened appear, filters the outgoing report by an
extension and downloads its PDF, which pdftotext reads back.

With --shots DIR it writes a PNG of every page instead (desktop and phone
widths) for scripts/shots.
"""
import argparse
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

PAGES = ["live", "outgoing", "incoming", "internal", "summary", "hotel", "alarms"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, proc, seconds=120):
    end = time.time() + seconds
    while time.time() < end:
        if proc.poll() is not None:
            raise RuntimeError("Velmora ended early with %s" % proc.returncode)
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.5)
    raise RuntimeError("the web view did not start on port %d" % port)


def start_desk(velmora, home, port, hotel):
    subprocess.run([velmora, "--home", home, "--init-demo"], check=True, stdout=subprocess.DEVNULL)
    ini = os.path.join(home, "Velmora.ini")
    text = open(ini, encoding="utf-8", newline="").read()
    eol = "\r\n" if "\r\n" in text else "\n"
    text += eol + eol.join(["[Web]", "Enabled=1", "Address=127.0.0.1", "Port=%d" % port, ""])
    if hotel:
        text = re.sub(r"\[Startup\]\r?\n", lambda m: m.group(0) + "Hotel=1" + eol, text, count=1)
    open(ini, "w", encoding="utf-8", newline="").write(text)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    proc = subprocess.Popen([velmora, "--home", home, "--headless"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for_port(port, proc)
    return proc


def browser(downloads, width=1280, height=900):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                "--window-size=%d,%d" % (width, height)):
        options.add_argument(arg)
    options.add_experimental_option("prefs", {
        "download.default_directory": downloads,
        "download.prompt_for_download": False,
        "plugins.always_open_pdf_externally": True,
    })
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def log_in(driver, port, name="Supervisor", password="k71-m"):
    driver.get("http://127.0.0.1:%d/login" % port)
    driver.find_element(By.ID, "name").send_keys(name)
    driver.find_element(By.ID, "password").send_keys(password)
    driver.find_element(By.ID, "loginButton").click()
    WebDriverWait(driver, 30).until(lambda d: d.current_url.endswith("/live"))


def check(condition, text):
    if not condition:
        raise AssertionError(text)


def run_test(port, work):
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    driver = browser(downloads)
    try:
        log_in(driver, port)
        # The first poll fills the day; a call booked after it appears on top.
        live = driver.find_element(By.ID, "live")
        WebDriverWait(driver, 60).until(lambda d: int(live.get_attribute("data-after")) > 0)
        first = int(live.get_attribute("data-after"))

        def booked_later(d):
            rows = d.find_elements(By.CSS_SELECTOR, "#liveCalls tbody tr")
            return rows and int(rows[0].get_attribute("data-id")) > first and rows[0]
        row = WebDriverWait(driver, 120).until(booked_later)
        live_id = row.get_attribute("data-id")
        cells = row.find_elements(By.TAG_NAME, "td")
        extension = cells[2].text.strip()
        check(extension != "", "the new call shows its extension")
        check(driver.find_element(By.ID, "dayCount").text.strip() not in ("", "0"), "the day's count is shown")

        # The outgoing report of today, narrowed to that extension.
        driver.find_element(By.CSS_SELECTOR, "nav a[href='/outgoing']").click()
        ext = driver.find_element(By.ID, "f_ext")
        ext.clear()
        ext.send_keys(extension)
        today = time.strftime("%Y-%m-%d")
        driver.execute_script("document.getElementById('f_from').value = arguments[0];", today)
        driver.find_element(By.ID, "show").click()
        WebDriverWait(driver, 30).until(lambda d: "ext=" in d.current_url)
        shown = driver.find_elements(By.CSS_SELECTOR, "#calls tbody tr")
        check(len(shown) > 0, "the filtered report shows calls")
        for r in shown:
            check(r.find_elements(By.TAG_NAME, "td")[2].text.strip() == extension, "only the chosen extension")

        driver.find_element(By.ID, "downloadPdf").click()
        end = time.time() + 60
        pdfs = []
        while time.time() < end:
            pdfs = [f for f in os.listdir(downloads) if f.endswith(".pdf")]
            if pdfs:
                break
            time.sleep(0.5)
        check(pdfs, "the PDF was downloaded")
        text = subprocess.run(["pdftotext", "-layout", os.path.join(downloads, pdfs[0]), "-"],
                              check=True, capture_output=True, text=True).stdout
        check("Detaljni izveštaj" in text, "the PDF is the detailed report")
        check(extension in text, "the PDF shows the extension's calls")
        print("browser test: live call %s, %d calls of extension %s, PDF of %d characters"
              % (live_id, len(shown), extension, len(text)))
    finally:
        driver.quit()


def run_shots(port, out):
    os.makedirs(out, exist_ok=True)
    for label, width, height in (("", 1280, 800), ("-phone", 390, 844)):
        driver = browser(out, width, height)
        try:
            driver.get("http://127.0.0.1:%d/login" % port)
            driver.save_screenshot(os.path.join(out, "web-login%s.png" % label))
            log_in(driver, port)
            for page in PAGES:
                driver.get("http://127.0.0.1:%d/%s" % (port, page))
                time.sleep(2.5 if page == "live" else 0.3)
                driver.save_screenshot(os.path.join(out, "web-%s%s.png" % (page, label)))
        finally:
            driver.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velmora", required=True)
    parser.add_argument("--shots")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="velmora-web-")
    port = free_port()
    proc = start_desk(args.velmora, os.path.join(work, "demo"), port, hotel=bool(args.shots))
    try:
        if args.shots:
            run_shots(port, args.shots)
        else:
            run_test(port, work)
    finally:
        proc.terminate()
        try:
            proc.wait(30)
        except subprocess.TimeoutExpired:
            proc.kill()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
