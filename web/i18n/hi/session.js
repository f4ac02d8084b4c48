// Texts of this area in this language: English text -> translation.
// Sessions, backups, files changed on disk, autosave and quitting.
export default {
  "Could not save the session backup: {msg}": "सत्र का बैकअप सहेजा नहीं जा सका: {msg}",
  "Backups in web storage": "बैकअप वेब स्टोरेज में",
  "The backup folder cannot be written ({msg}); unsaved text is kept in the web view's storage until it can.":
    "बैकअप फ़ोल्डर में लिखा नहीं जा सकता ({msg}); जब तक लिखा न जा सके, बिना सहेजा टेक्स्ट वेब व्यू के स्टोरेज में रखा जाता है।",
  "Reopening your tabs...": "आपके टैब फिर से खोले जा रहे हैं...",
  'The unsaved text of "{name}" could not be read now; its backup is kept for the next start.':
    '"{name}" का बिना सहेजा पाठ अभी पढ़ा नहीं जा सका; उसका बैकअप अगली शुरुआत के लिए रखा गया है।',
  "{n} tab of the last session could not be restored.": "पिछले सत्र का {n} टैब बहाल नहीं हो सका।",
  "{n} tabs of the last session could not be restored.": "पिछले सत्र के {n} टैब बहाल नहीं हो सके।",
  'The unsaved changes of "{name}" could not be recovered; the tab shows the file on disk.':
    '"{name}" के बिना सहेजे बदलाव वापस नहीं मिल सके; टैब डिस्क पर रखी फ़ाइल दिखा रहा है।',
  "Torvane will reopen your tabs, unsaved changes included": "Torvane आपके टैब फिर से खोलेगा, बिना सहेजे बदलावों सहित",
  "Forget unsaved changes?": "बिना सहेजे बदलाव भूल जाएँ?",
  "A backup holds the unsaved text of {n} tab. Switching this off deletes it for good.":
    "एक बैकअप में {n} टैब का बिना सहेजा पाठ है। इसे बंद करने पर वह हमेशा के लिए मिट जाएगा।",
  "Backups hold the unsaved text of {n} tabs. Switching this off deletes them for good.":
    "बैकअप में {n} टैब का बिना सहेजा पाठ है। इसे बंद करने पर वे हमेशा के लिए मिट जाएँगे।",
  "Switch off": "बंद करें",
  "Open tabs are no longer remembered; Torvane asks about unsaved changes on exit":
    "खुले टैब अब याद नहीं रखे जाते; बाहर निकलते समय Torvane बिना सहेजे बदलावों के बारे में पूछेगा",
  '"{name}" was deleted or moved by another program. The tab is kept: save it to write the file again.':
    '"{name}" को किसी दूसरे प्रोग्राम ने मिटा दिया या हटा दिया। टैब बना रहेगा: फ़ाइल फिर से लिखने के लिए इसे सहेजें।',
  '"{name}" was deleted or moved by another program.': '"{name}" को किसी दूसरे प्रोग्राम ने मिटा दिया या हटा दिया।',
  "File changed on disk": "डिस्क पर फ़ाइल बदल गई",
  '"{name}" was changed by another program, and it has unsaved changes here. Keep your version, or reload the file from disk?':
    '"{name}" को किसी दूसरे प्रोग्राम ने बदल दिया है, और यहाँ उसमें बिना सहेजे बदलाव हैं। अपना संस्करण रखें, या फ़ाइल डिस्क से फिर से लोड करें?',
  '"{name}" is a link that another program pointed to another file, "{target}", and it has unsaved changes here. Keep your version (a save writes it into that file), or reload that file?':
    '"{name}" एक लिंक है जिसे किसी दूसरे प्रोग्राम ने दूसरी फ़ाइल "{target}" की ओर कर दिया है, और यहाँ उसमें बिना सहेजे बदलाव हैं। अपना संस्करण रखें (सहेजने पर वह उस फ़ाइल में लिखा जाएगा), या उस फ़ाइल को फिर से लोड करें?',
  "Keep mine": "मेरा रखें",
  "Reload from disk": "डिस्क से फिर लोड करें",
  '"{name}" is back on disk with other content; your version in the tab is kept as unsaved.':
    '"{name}" अलग सामग्री के साथ डिस्क पर लौट आई है; टैब में आपका संस्करण बिना सहेजा रखा गया है।',
  '"{name}" was changed by another program and has been reloaded.': '"{name}" को किसी दूसरे प्रोग्राम ने बदला और उसे फिर से लोड कर दिया गया है।',
  "Files changed by other programs are reloaded": "दूसरे प्रोग्रामों द्वारा बदली गई फ़ाइलें फिर से लोड होती हैं",
  "Files changed by other programs are no longer checked": "दूसरे प्रोग्रामों द्वारा बदली गई फ़ाइलें अब जाँची नहीं जातीं",
  "Close this browser tab or window to exit.": "बाहर निकलने के लिए यह ब्राउज़र टैब या विंडो बंद करें।",
  "Settings not kept": "सेटिंग्स सहेजी नहीं जा रहीं",
  "The web view's storage cannot be written ({msg}); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile.":
    "वेब व्यू के स्टोरेज में लिखा नहीं जा सकता ({msg}); जब तक लिखा न जा सके, सेटिंग्स और खुले टैब की सूची नहीं रखी जाती, और तब तक बिना सहेजे पाठ का कोई बैकअप हटाया नहीं जाता।",
  "Unsaved text found": "बिना सहेजा पाठ मिला",
  "A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?":
    "बिना सहेजे पाठ का एक बैकअप पिछले सत्र की टैब सूची में नहीं है। क्या इसे नए टैब में खोलें?",
  "{n} backups of unsaved text are not in the list of tabs the last session kept. Open them in new tabs?":
    "बिना सहेजे पाठ के {n} बैकअप पिछले सत्र की टैब सूची में नहीं हैं। क्या इन्हें नए टैब में खोलें?",
  "Recovered text": "पुनर्प्राप्त पाठ",
};
