"""Writes one buyer's details in several of the usual wordings."""

from seeds import write_seeds

VALUES = ["北京甲乙科技有限公司", "91110108MA01ABCD2X", "北京市海淀区中关村大街1号", "010-62345678",
          "中国工商银行北京海淀支行", "0200049609200123456"]
WORDINGS = [
    "您好\n开票资料：\n名 称：{0}\n税号：{1}\n地址：{2}\n电话：{3}\n开户行：{4}\n开户行号：102100004960\n账号：{5}",
    "单位名称:{0}\n纳税人识别号:{1}\n账号:{5}\n开户银行:{4}\n联系电话:{3}\n地址:{2}",
    "抬头：\n{0}\n统一社会信用代码：\t{1}\n地址、电话：{2} {3}\n开户行及账号：{4} {5}",
    "【名称】{0}【税号】{1}[地址电话]{2}{3}[开户行及账号]{4}{5}",
    "{0}\n{1}\n{2} {3}\n{4} {5}",
    "{0}，{1} {4}{5}；{2}{3}",
]

write_seeds((wording.format(*VALUES) for wording in WORDINGS), "utf-8")
