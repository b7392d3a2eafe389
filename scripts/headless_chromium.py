"""Debian's Chromium, headless, driven through Selenium: as the scripts that picture the viewer,
and its benchmark, start it."""
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# An asynchronous script that returns once the viewer has drawn the view as it is (it draws in
# slices, once the view rests).
DRAWN = "window.laytintViewer.whenDrawn().then(() => arguments[arguments.length - 1]())"


def start(width, height, *arguments):
    """A browser with a window of width × height CSS pixels, one device pixel each."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                     f"--window-size={width},{height}", "--force-device-scale-factor=1",
                     *arguments):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
