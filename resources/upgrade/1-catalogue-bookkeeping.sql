// 升级脚本一：表结构目录、凭证模板、财务报表、固定资产、订单结算、验收单、经营范围，监管码与序列号
// 每行一条语句；[ZT] 以下送系统数据库，[DB] 以下送帐套数据库。两种数据库写法不同时，两种写法先后并列，不适用的一种执行失败后忽略。
//
// 表结构目录：旧版的序号、说明与标记列改为 ID、DisplayName、IsEnd、UpDownFlag、BillName
[ZT]
alter table TB_ZB add ID varchar(5) null
alter table TB_ZB add DisplayName varchar(50) null
alter table TB_ZB add IsEnd varchar(1) null
alter table TB_ZB add UpDownFlag varchar(5) null
alter table TB_ZB add BillName varchar(50) null
update TB_ZB set ID=XH||'9' where ID is null or ID=''
update TB_ZB set DisplayName=Detail where DisplayName is null
update TB_ZB set IsEnd=IsFlag where IsEnd is null
update TB_ZB set UpDownFlag=IsMemo where UpDownFlag is null
update TB_ZB set BillName=IsOther where BillName is null
alter table TB_ZB drop column XH
alter table TB_ZB drop column Detail
alter table TB_ZB drop column IsFlag
alter table TB_ZB drop column IsMemo
alter table TB_ZB drop column IsOther
[DB]
alter table GG_TB_ZB add ID varchar(30) null
alter table GG_TB_ZB add DisplayName varchar(50) null
alter table GG_TB_ZB add IsEnd varchar(1) null
alter table GG_TB_ZB add UpDownFlag varchar(5) null
alter table GG_TB_ZB add BillName varchar(50) null
update GG_TB_ZB set ID=XH||'9' where ID is null or ID=''
update GG_TB_ZB set DisplayName=Detail where DisplayName is null
update GG_TB_ZB set IsEnd=IsFlag where IsEnd is null
update GG_TB_ZB set UpDownFlag=IsMemo where UpDownFlag is null
update GG_TB_ZB set BillName=IsOther where BillName is null
alter table GG_TB_ZB drop column XH
alter table GG_TB_ZB drop column Detail
alter table GG_TB_ZB drop column IsFlag
alter table GG_TB_ZB drop column IsMemo
alter table GG_TB_ZB drop column IsOther
alter table only GG_TB_ZB alter column ID set not null
alter table only GG_TB_ZB add constraint GG_TB_ZB_INDEX primary key(ID)
[ZT]
alter table only GG_DL add constraint GG_DL_INDEX primary key(BM)
[DB]
//
// 新表
// 凭证模板 BM_PZMB
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00118','BM_PZMB','凭证模板','4','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_PZMB',1,'BM','varchar',30,0,'F','','模板编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_PZMB',2,'MC','varchar',100,0,'T','','模板名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_PZMB',3,'ZY','varchar',200,0,'T','','摘要')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_PZMB',4,'QY_FLAG','varchar',1,0,'T','default ''T''','启用')
[DB]
create table BM_PZMB(BM varchar(30) not null,MC varchar(100) null,ZY varchar(200) null,QY_FLAG varchar(1) default 'T',constraint BM_PZMB_INDEX primary key(BM))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00118','BM_PZMB','凭证模板','4','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_PZMB',1,'BM','varchar',30,0,'F','','模板编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_PZMB',2,'MC','varchar',100,0,'T','','模板名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_PZMB',3,'ZY','varchar',200,0,'T','','摘要')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_PZMB',4,'QY_FLAG','varchar',1,0,'T','default ''T''','启用')
// 凭证模板明细 JZPZ_MB
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00123','JZPZ_MB','凭证模板明细','4','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',1,'BM','varchar',30,0,'F','','模板编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',2,'XH','int',0,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',3,'KM1BM','varchar',30,0,'T','','一级科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',4,'KM2BM','varchar',30,0,'T','','二级科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',5,'KM3BM','varchar',30,0,'T','','三级科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',6,'KMBM','varchar',30,0,'T','','科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',7,'KMQC','varchar',200,0,'T','','科目全称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',8,'JFJE','numeric',18,4,'T','','借方金额')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',9,'DFJE','numeric',18,4,'T','','贷方金额')
[DB]
create table JZPZ_MB(BM varchar(30) not null,XH integer not null,KM1BM varchar(30) null,KM2BM varchar(30) null,KM3BM varchar(30) null,KMBM varchar(30) null,KMQC varchar(200) null,JFJE numeric(18,4) null,DFJE numeric(18,4) null,constraint JZPZ_MB_INDEX primary key(BM,XH))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00123','JZPZ_MB','凭证模板明细','4','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',1,'BM','varchar',30,0,'F','','模板编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',2,'XH','int',0,0,'F','','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',3,'KM1BM','varchar',30,0,'T','','一级科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',4,'KM2BM','varchar',30,0,'T','','二级科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',5,'KM3BM','varchar',30,0,'T','','三级科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',6,'KMBM','varchar',30,0,'T','','科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',7,'KMQC','varchar',200,0,'T','','科目全称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',8,'JFJE','numeric',18,4,'T','','借方金额')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MB',9,'DFJE','numeric',18,4,'T','','贷方金额')
// 资产负债表定义 GG_ZCFZB
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00121','GG_ZCFZB','资产负债表定义','4','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',1,'ID','int',0,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',2,'KMBM1','varchar',20,0,'T','','资产(科目编码)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',3,'KMMC1','varchar',50,0,'T','','资产(项目)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',4,'HC1','int',0,0,'T','','资产(行次)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',5,'FX1','varchar',2,0,'T','','资产(方向)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',6,'NC1','numeric',18,4,'T','','资产(年初数)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',7,'JF1','numeric',18,4,'T','','资产(借方发生额)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',8,'DF1','numeric',18,4,'T','','资产(贷方发生额)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',9,'YE1','numeric',18,4,'T','','资产(期末数)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',10,'GS1','varchar',250,0,'T','','资产(计算公式)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',11,'KMBM2','varchar',20,0,'T','','负债及所有者权益(科目编码)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',12,'KMMC2','varchar',50,0,'T','','负债及所有者权益(项目)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',13,'HC2','int',0,0,'T','','负债及所有者权益(行次)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',14,'FX2','varchar',2,0,'T','','负债及所有者权益(方向)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',15,'NC2','numeric',18,4,'T','','负债及所有者权益(年初数)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',16,'JF2','numeric',18,4,'T','','负债及所有者权益(借方发生额)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',17,'DF2','numeric',18,4,'T','','负债及所有者权益(贷方发生额)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',18,'YE2','numeric',18,4,'T','','负债及所有者权益(期末数)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',19,'GS2','varchar',250,0,'T','','负债及所有者权益(计算公式)')
[DB]
create table GG_ZCFZB(ID integer not null,KMBM1 varchar(20) null,KMMC1 varchar(50) null,HC1 integer null,FX1 varchar(2) null,NC1 numeric(18,4) null,JF1 numeric(18,4) null,DF1 numeric(18,4) null,YE1 numeric(18,4) null,GS1 varchar(250) null,KMBM2 varchar(20) null,KMMC2 varchar(50) null,HC2 integer null,FX2 varchar(2) null,NC2 numeric(18,4) null,JF2 numeric(18,4) null,DF2 numeric(18,4) null,YE2 numeric(18,4) null,GS2 varchar(250) null,constraint GG_ZCFZB_INDEX primary key(ID))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00121','GG_ZCFZB','资产负债表定义','4','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',1,'ID','int',0,0,'F','','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',2,'KMBM1','varchar',20,0,'T','','资产(科目编码)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',3,'KMMC1','varchar',50,0,'T','','资产(项目)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',4,'HC1','int',0,0,'T','','资产(行次)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',5,'FX1','varchar',2,0,'T','','资产(方向)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',6,'NC1','numeric',18,4,'T','','资产(年初数)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',7,'JF1','numeric',18,4,'T','','资产(借方发生额)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',8,'DF1','numeric',18,4,'T','','资产(贷方发生额)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',9,'YE1','numeric',18,4,'T','','资产(期末数)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',10,'GS1','varchar',250,0,'T','','资产(计算公式)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',11,'KMBM2','varchar',20,0,'T','','负债及所有者权益(科目编码)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',12,'KMMC2','varchar',50,0,'T','','负债及所有者权益(项目)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',13,'HC2','int',0,0,'T','','负债及所有者权益(行次)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',14,'FX2','varchar',2,0,'T','','负债及所有者权益(方向)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',15,'NC2','numeric',18,4,'T','','负债及所有者权益(年初数)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',16,'JF2','numeric',18,4,'T','','负债及所有者权益(借方发生额)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',17,'DF2','numeric',18,4,'T','','负债及所有者权益(贷方发生额)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',18,'YE2','numeric',18,4,'T','','负债及所有者权益(期末数)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_ZCFZB',19,'GS2','varchar',250,0,'T','','负债及所有者权益(计算公式)')
// 利润表定义 GG_LRB
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00122','GG_LRB','利润表定义','4','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',1,'ID','int',0,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',2,'XM','varchar',100,0,'T','','项目')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',3,'HC','int',0,0,'T','','行次')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',4,'BQ','numeric',18,4,'T','','本期数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',5,'LJ','numeric',18,4,'T','','本年累计数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',6,'KMBM','varchar',30,0,'T','','科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',7,'YSF','varchar',2,0,'T','','运算符')
[DB]
create table GG_LRB(ID integer not null,XM varchar(100) null,HC integer null,BQ numeric(18,4) null,LJ numeric(18,4) null,KMBM varchar(30) null,YSF varchar(2) null,constraint GG_LRB_INDEX primary key(ID))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00122','GG_LRB','利润表定义','4','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',1,'ID','int',0,0,'F','','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',2,'XM','varchar',100,0,'T','','项目')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',3,'HC','int',0,0,'T','','行次')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',4,'BQ','numeric',18,4,'T','','本期数')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',5,'LJ','numeric',18,4,'T','','本年累计数')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',6,'KMBM','varchar',30,0,'T','','科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_LRB',7,'YSF','varchar',2,0,'T','','运算符')
// 固定资产分类 FA_Type
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00165','FA_Type','固定资产分类','6','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Type',1,'BM','varchar',30,0,'F','','编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Type',2,'MC','varchar',100,0,'T','','名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Type',3,'QY_FLAG','varchar',1,0,'T','default ''T''','启用')
[DB]
create table FA_Type(BM varchar(30) not null,MC varchar(100) null,QY_FLAG varchar(1) default 'T',constraint FA_Type_INDEX primary key(BM))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00165','FA_Type','固定资产分类','6','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Type',1,'BM','varchar',30,0,'F','','编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Type',2,'MC','varchar',100,0,'T','','名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Type',3,'QY_FLAG','varchar',1,0,'T','default ''T''','启用')
// 固定资产卡片 FA_Info
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00161','FA_Info','固定资产卡片','6','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',1,'Code','varchar',20,0,'F','','资产编号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',2,'Name','varchar',100,0,'T','','资产名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',3,'Specs','varchar',100,0,'T','','规格型号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',4,'Factory','varchar',50,0,'T','','生产厂家')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',5,'ProductionDate','varchar',10,0,'T','','出厂日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',6,'Unit','varchar',10,0,'T','','单位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',7,'Uses','varchar',50,0,'T','','经济用途')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',8,'Locat','varchar',50,0,'T','','存放地点')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',9,'TypeCode','varchar',5,0,'T','','类别编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',10,'TypeName','varchar',50,0,'T','','资产类别')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',11,'AddMode','varchar',20,0,'T','','增加方式')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',12,'InDate','datetime',0,0,'T','','入账日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',13,'UseDate','datetime',0,0,'T','','开始使用日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',14,'UseState','varchar',10,0,'T','','使用情况')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',15,'UseDept','varchar',50,0,'T','','使用部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',16,'InState','varchar',4,0,'T','','在册状态')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',17,'Remark','varchar',100,0,'T','','备注')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',18,'DepMode','varchar',16,0,'T','','折旧方法')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',19,'OrgValue','numeric',18,4,'T','','原值')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',20,'LifeSpan','numeric',18,4,'T','','预计使用期间数(工作量)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',21,'WorkUnit','varchar',10,0,'T','','工作量单位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',22,'LastDepPerid','numeric',18,4,'T','','入账前已提折旧期间数(工作量)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',23,'LastDepValue','numeric',18,4,'T','','入账前已提折旧')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',24,'AccDepPerid','numeric',18,4,'T','','累计折旧期间数(工作量)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',25,'AccDepValue','numeric',18,4,'T','','累计折旧')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',26,'RemainderValue','numeric',18,4,'T','','净值')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',27,'NetRate','numeric',18,4,'T','','预计净残值率(%)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',28,'NetValue','numeric',18,4,'T','','预计净残值')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',29,'PerRate','numeric',18,4,'T','','每期折旧率(%)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',30,'PerValue','numeric',18,4,'T','','每期折旧额')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',31,'FaSubCode','varchar',20,0,'T','','固定资产科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',32,'FaSubName','varchar',50,0,'T','','固定资产科目')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',33,'AccDepSubCode','varchar',20,0,'T','','累计折旧科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',34,'AccDepSubName','varchar',50,0,'T','','累计折旧科目')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',35,'DepExpSubCode','varchar',20,0,'T','','折旧费用科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',36,'DepExpSubName','varchar',50,0,'T','','折旧费用科目')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',37,'CutDate','datetime',0,0,'T','','减少日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',38,'CutMode','varchar',20,0,'T','','减少方式')
[DB]
create table FA_Info(Code varchar(20) not null,Name varchar(100) null,Specs varchar(100) null,Factory varchar(50) null,ProductionDate varchar(10) null,Unit varchar(10) null,Uses varchar(50) null,Locat varchar(50) null,TypeCode varchar(5) null,TypeName varchar(50) null,AddMode varchar(20) null,InDate timestamp(0) null,UseDate timestamp(0) null,UseState varchar(10) null,UseDept varchar(50) null,InState varchar(4) null,Remark varchar(100) null,DepMode varchar(16) null,OrgValue numeric(18,4) null,LifeSpan numeric(18,4) null,WorkUnit varchar(10) null,LastDepPerid numeric(18,4) null,LastDepValue numeric(18,4) null,AccDepPerid numeric(18,4) null,AccDepValue numeric(18,4) null,RemainderValue numeric(18,4) null,NetRate numeric(18,4) null,NetValue numeric(18,4) null,PerRate numeric(18,4) null,PerValue numeric(18,4) null,FaSubCode varchar(20) null,FaSubName varchar(50) null,AccDepSubCode varchar(20) null,AccDepSubName varchar(50) null,DepExpSubCode varchar(20) null,DepExpSubName varchar(50) null,CutDate timestamp(0) null,CutMode varchar(20) null,constraint FA_Info_INDEX primary key(Code)) with (fillfactor=100)
create table FA_Info(Code varchar(20) not null,Name varchar(100) null,Specs varchar(100) null,Factory varchar(50) null,ProductionDate varchar(10) null,Unit varchar(10) null,Uses varchar(50) null,Locat varchar(50) null,TypeCode varchar(5) null,TypeName varchar(50) null,AddMode varchar(20) null,InDate datetime null,UseDate datetime null,UseState varchar(10) null,UseDept varchar(50) null,InState varchar(4) null,Remark varchar(100) null,DepMode varchar(16) null,OrgValue numeric(18,4) null,LifeSpan numeric(18,4) null,WorkUnit varchar(10) null,LastDepPerid numeric(18,4) null,LastDepValue numeric(18,4) null,AccDepPerid numeric(18,4) null,AccDepValue numeric(18,4) null,RemainderValue numeric(18,4) null,NetRate numeric(18,4) null,NetValue numeric(18,4) null,PerRate numeric(18,4) null,PerValue numeric(18,4) null,FaSubCode varchar(20) null,FaSubName varchar(50) null,AccDepSubCode varchar(20) null,AccDepSubName varchar(50) null,DepExpSubCode varchar(20) null,DepExpSubName varchar(50) null,CutDate datetime null,CutMode varchar(20) null,constraint FA_Info_INDEX primary key(Code))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00161','FA_Info','固定资产卡片','6','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',1,'Code','varchar',20,0,'F','','资产编号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',2,'Name','varchar',100,0,'T','','资产名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',3,'Specs','varchar',100,0,'T','','规格型号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',4,'Factory','varchar',50,0,'T','','生产厂家')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',5,'ProductionDate','varchar',10,0,'T','','出厂日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',6,'Unit','varchar',10,0,'T','','单位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',7,'Uses','varchar',50,0,'T','','经济用途')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',8,'Locat','varchar',50,0,'T','','存放地点')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',9,'TypeCode','varchar',5,0,'T','','类别编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',10,'TypeName','varchar',50,0,'T','','资产类别')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',11,'AddMode','varchar',20,0,'T','','增加方式')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',12,'InDate','datetime',0,0,'T','','入账日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',13,'UseDate','datetime',0,0,'T','','开始使用日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',14,'UseState','varchar',10,0,'T','','使用情况')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',15,'UseDept','varchar',50,0,'T','','使用部门')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',16,'InState','varchar',4,0,'T','','在册状态')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',17,'Remark','varchar',100,0,'T','','备注')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',18,'DepMode','varchar',16,0,'T','','折旧方法')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',19,'OrgValue','numeric',18,4,'T','','原值')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',20,'LifeSpan','numeric',18,4,'T','','预计使用期间数(工作量)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',21,'WorkUnit','varchar',10,0,'T','','工作量单位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',22,'LastDepPerid','numeric',18,4,'T','','入账前已提折旧期间数(工作量)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',23,'LastDepValue','numeric',18,4,'T','','入账前已提折旧')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',24,'AccDepPerid','numeric',18,4,'T','','累计折旧期间数(工作量)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',25,'AccDepValue','numeric',18,4,'T','','累计折旧')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',26,'RemainderValue','numeric',18,4,'T','','净值')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',27,'NetRate','numeric',18,4,'T','','预计净残值率(%)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',28,'NetValue','numeric',18,4,'T','','预计净残值')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',29,'PerRate','numeric',18,4,'T','','每期折旧率(%)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',30,'PerValue','numeric',18,4,'T','','每期折旧额')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',31,'FaSubCode','varchar',20,0,'T','','固定资产科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',32,'FaSubName','varchar',50,0,'T','','固定资产科目')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',33,'AccDepSubCode','varchar',20,0,'T','','累计折旧科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',34,'AccDepSubName','varchar',50,0,'T','','累计折旧科目')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',35,'DepExpSubCode','varchar',20,0,'T','','折旧费用科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',36,'DepExpSubName','varchar',50,0,'T','','折旧费用科目')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',37,'CutDate','datetime',0,0,'T','','减少日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Info',38,'CutMode','varchar',20,0,'T','','减少方式')
// 固定资产附属设备 FA_Attachment
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00162','FA_Attachment','固定资产附属设备','6','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',1,'FaCode','varchar',20,0,'F','','资产编号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',2,'SN','int',0,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',3,'Name','varchar',100,0,'T','','设备名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',4,'Specs','varchar',100,0,'T','','型号规格')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',5,'Unit','varchar',10,0,'T','','单位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',6,'Amount','numeric',18,4,'T','','数量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',7,'Moneys','numeric',18,4,'T','','金额')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',8,'Remark','varchar',100,0,'T','','备注')
[DB]
create table FA_Attachment(FaCode varchar(20) not null,SN integer not null,Name varchar(100) null,Specs varchar(100) null,Unit varchar(10) null,Amount numeric(18,4) null,Moneys numeric(18,4) null,Remark varchar(100) null,constraint FA_Attachment_INDEX primary key(FaCode,SN))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00162','FA_Attachment','固定资产附属设备','6','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',1,'FaCode','varchar',20,0,'F','','资产编号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',2,'SN','int',0,0,'F','','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',3,'Name','varchar',100,0,'T','','设备名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',4,'Specs','varchar',100,0,'T','','型号规格')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',5,'Unit','varchar',10,0,'T','','单位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',6,'Amount','numeric',18,4,'T','','数量')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',7,'Moneys','numeric',18,4,'T','','金额')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Attachment',8,'Remark','varchar',100,0,'T','','备注')
// 固定资产变动记录 FA_Change
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00163','FA_Change','固定资产变动记录','6','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',1,'FaCode','varchar',20,0,'F','','资产编号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',2,'ChangeDate','datetime',0,0,'F','','变动日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',3,'ChangeType','varchar',20,0,'F','','变动方式')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',4,'FaName','varchar',100,0,'T','','资产名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',5,'Unit','varchar',10,0,'T','','单位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',6,'Specs','varchar',100,0,'T','','规格型号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',7,'Factory','varchar',50,0,'T','','生产厂家')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',8,'TypeCode','varchar',5,0,'T','','类别编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',9,'TypeName','varchar',50,0,'T','','资产类别')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',10,'UseDept','varchar',50,0,'T','','使用部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',11,'UseState','varchar',10,0,'T','','使用情况')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',12,'Locat','varchar',50,0,'T','','存放地点')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',13,'Remark','varchar',100,0,'T','','备注')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',14,'DepMode','varchar',16,0,'T','','折旧方法')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',15,'LifeSpan','numeric',18,4,'T','','预计使用期间数(工作量)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',16,'NetValue','numeric',18,4,'T','','预计净残值')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',17,'FaSubCode','varchar',20,0,'T','','固定资产科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',18,'FaSubName','varchar',50,0,'T','','固定资产科目')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',19,'AccDepSubCode','varchar',20,0,'T','','累计折旧科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',20,'AccDepSubName','varchar',50,0,'T','','累计折旧科目')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',21,'DepExpSubCode','varchar',20,0,'T','','折旧费用科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',22,'DepExpSubName','varchar',50,0,'T','','折旧费用科目')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',23,'OrgValueDedit','numeric',18,4,'T','','原值借方')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',24,'OrgValueCredit','numeric',18,4,'T','','原值贷方')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',25,'AccDepDedit','numeric',18,4,'T','','累计折旧借方')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',26,'AccDepCredit','numeric',18,4,'T','','累计折旧贷方')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',27,'VoucherWord','varchar',10,0,'T','','凭证字')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',28,'VoucherNumber','varchar',20,0,'T','','凭证号')
[DB]
create table FA_Change(FaCode varchar(20) not null,ChangeDate timestamp(0) not null,ChangeType varchar(20) not null,FaName varchar(100) null,Unit varchar(10) null,Specs varchar(100) null,Factory varchar(50) null,TypeCode varchar(5) null,TypeName varchar(50) null,UseDept varchar(50) null,UseState varchar(10) null,Locat varchar(50) null,Remark varchar(100) null,DepMode varchar(16) null,LifeSpan numeric(18,4) null,NetValue numeric(18,4) null,FaSubCode varchar(20) null,FaSubName varchar(50) null,AccDepSubCode varchar(20) null,AccDepSubName varchar(50) null,DepExpSubCode varchar(20) null,DepExpSubName varchar(50) null,OrgValueDedit numeric(18,4) null,OrgValueCredit numeric(18,4) null,AccDepDedit numeric(18,4) null,AccDepCredit numeric(18,4) null,VoucherWord varchar(10) null,VoucherNumber varchar(20) null,constraint FA_Change_INDEX primary key(FaCode,ChangeDate,ChangeType)) with (fillfactor=100)
create table FA_Change(FaCode varchar(20) not null,ChangeDate datetime not null,ChangeType varchar(20) not null,FaName varchar(100) null,Unit varchar(10) null,Specs varchar(100) null,Factory varchar(50) null,TypeCode varchar(5) null,TypeName varchar(50) null,UseDept varchar(50) null,UseState varchar(10) null,Locat varchar(50) null,Remark varchar(100) null,DepMode varchar(16) null,LifeSpan numeric(18,4) null,NetValue numeric(18,4) null,FaSubCode varchar(20) null,FaSubName varchar(50) null,AccDepSubCode varchar(20) null,AccDepSubName varchar(50) null,DepExpSubCode varchar(20) null,DepExpSubName varchar(50) null,OrgValueDedit numeric(18,4) null,OrgValueCredit numeric(18,4) null,AccDepDedit numeric(18,4) null,AccDepCredit numeric(18,4) null,VoucherWord varchar(10) null,VoucherNumber varchar(20) null,constraint FA_Change_INDEX primary key(FaCode,ChangeDate,ChangeType))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00163','FA_Change','固定资产变动记录','6','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',1,'FaCode','varchar',20,0,'F','','资产编号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',2,'ChangeDate','datetime',0,0,'F','','变动日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',3,'ChangeType','varchar',20,0,'F','','变动方式')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',4,'FaName','varchar',100,0,'T','','资产名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',5,'Unit','varchar',10,0,'T','','单位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',6,'Specs','varchar',100,0,'T','','规格型号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',7,'Factory','varchar',50,0,'T','','生产厂家')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',8,'TypeCode','varchar',5,0,'T','','类别编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',9,'TypeName','varchar',50,0,'T','','资产类别')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',10,'UseDept','varchar',50,0,'T','','使用部门')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',11,'UseState','varchar',10,0,'T','','使用情况')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',12,'Locat','varchar',50,0,'T','','存放地点')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',13,'Remark','varchar',100,0,'T','','备注')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',14,'DepMode','varchar',16,0,'T','','折旧方法')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',15,'LifeSpan','numeric',18,4,'T','','预计使用期间数(工作量)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',16,'NetValue','numeric',18,4,'T','','预计净残值')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',17,'FaSubCode','varchar',20,0,'T','','固定资产科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',18,'FaSubName','varchar',50,0,'T','','固定资产科目')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',19,'AccDepSubCode','varchar',20,0,'T','','累计折旧科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',20,'AccDepSubName','varchar',50,0,'T','','累计折旧科目')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',21,'DepExpSubCode','varchar',20,0,'T','','折旧费用科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',22,'DepExpSubName','varchar',50,0,'T','','折旧费用科目')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',23,'OrgValueDedit','numeric',18,4,'T','','原值借方')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',24,'OrgValueCredit','numeric',18,4,'T','','原值贷方')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',25,'AccDepDedit','numeric',18,4,'T','','累计折旧借方')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',26,'AccDepCredit','numeric',18,4,'T','','累计折旧贷方')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',27,'VoucherWord','varchar',10,0,'T','','凭证字')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Change',28,'VoucherNumber','varchar',20,0,'T','','凭证号')
// 固定资产折旧 FA_Depreciation
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00164','FA_Depreciation','固定资产折旧','6','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',1,'Period','varchar',6,0,'F','','会计期间')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',2,'FaCode','varchar',20,0,'F','','资产编号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',3,'FaName','varchar',100,0,'T','','资产名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',4,'Specs','varchar',100,0,'T','','规格型号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',5,'Factory','varchar',50,0,'T','','生产厂家')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',6,'Unit','varchar',10,0,'T','','单位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',7,'TypeCode','varchar',5,0,'T','','类别编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',8,'TypeName','varchar',50,0,'T','','资产类别')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',9,'UseDept','varchar',50,0,'T','','使用部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',10,'UseState','varchar',10,0,'T','','使用情况')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',11,'Locat','varchar',50,0,'T','','存放地点')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',12,'Remark','varchar',100,0,'T','','备注')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',13,'DepMode','varchar',16,0,'T','','折旧方法')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',14,'WorkUnit','varchar',10,0,'T','','工作量单位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',15,'OrgValue','numeric',18,4,'T','','原值')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',16,'LifeSpan','numeric',18,4,'T','','预计使用期间数(工作量)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',17,'PerRate','numeric',18,4,'T','','每期折旧率(%)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',18,'PerValue','numeric',18,4,'T','','每期折旧额')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',19,'NetValue','numeric',18,4,'T','','预计净残值')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',20,'CurWork','numeric',18,4,'T','','本期工作量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',21,'LastWork','numeric',18,4,'T','','上期累计工作量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',22,'AccDepPerid','numeric',18,4,'T','','累计工作量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',23,'CurDepValue','numeric',18,4,'T','','本期折旧')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',24,'LastDepValue','numeric',18,4,'T','','上期累计折旧')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',25,'AccDepValue','numeric',18,4,'T','','累计折旧')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',26,'RemainderValue','numeric',18,4,'T','','净值')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',27,'AccDepSubCode','varchar',20,0,'T','','累计折旧科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',28,'AccDepSubName','varchar',50,0,'T','','累计折旧科目')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',29,'DepExpSubCode','varchar',20,0,'T','','折旧费用科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',30,'DepExpSubName','varchar',50,0,'T','','折旧费用科目')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',31,'AddDate','datetime',0,0,'T','','生成日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',32,'Audit','varchar',1,0,'T','default ''F''','已审核')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',33,'AuditMan','varchar',10,0,'T','','审核人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',34,'VoucherWord','varchar',10,0,'T','','凭证字')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',35,'VoucherNumber','varchar',20,0,'T','','凭证号')
[DB]
create table FA_Depreciation(Period varchar(6) not null,FaCode varchar(20) not null,FaName varchar(100) null,Specs varchar(100) null,Factory varchar(50) null,Unit varchar(10) null,TypeCode varchar(5) null,TypeName varchar(50) null,UseDept varchar(50) null,UseState varchar(10) null,Locat varchar(50) null,Remark varchar(100) null,DepMode varchar(16) null,WorkUnit varchar(10) null,OrgValue numeric(18,4) null,LifeSpan numeric(18,4) null,PerRate numeric(18,4) null,PerValue numeric(18,4) null,NetValue numeric(18,4) null,CurWork numeric(18,4) null,LastWork numeric(18,4) null,AccDepPerid numeric(18,4) null,CurDepValue numeric(18,4) null,LastDepValue numeric(18,4) null,AccDepValue numeric(18,4) null,RemainderValue numeric(18,4) null,AccDepSubCode varchar(20) null,AccDepSubName varchar(50) null,DepExpSubCode varchar(20) null,DepExpSubName varchar(50) null,AddDate timestamp(0) null,Audit varchar(1) default 'F',AuditMan varchar(10) null,VoucherWord varchar(10) null,VoucherNumber varchar(20) null,constraint FA_Depreciation_INDEX primary key(Period,FaCode)) with (fillfactor=100)
create table FA_Depreciation(Period varchar(6) not null,FaCode varchar(20) not null,FaName varchar(100) null,Specs varchar(100) null,Factory varchar(50) null,Unit varchar(10) null,TypeCode varchar(5) null,TypeName varchar(50) null,UseDept varchar(50) null,UseState varchar(10) null,Locat varchar(50) null,Remark varchar(100) null,DepMode varchar(16) null,WorkUnit varchar(10) null,OrgValue numeric(18,4) null,LifeSpan numeric(18,4) null,PerRate numeric(18,4) null,PerValue numeric(18,4) null,NetValue numeric(18,4) null,CurWork numeric(18,4) null,LastWork numeric(18,4) null,AccDepPerid numeric(18,4) null,CurDepValue numeric(18,4) null,LastDepValue numeric(18,4) null,AccDepValue numeric(18,4) null,RemainderValue numeric(18,4) null,AccDepSubCode varchar(20) null,AccDepSubName varchar(50) null,DepExpSubCode varchar(20) null,DepExpSubName varchar(50) null,AddDate datetime null,Audit varchar(1) default 'F',AuditMan varchar(10) null,VoucherWord varchar(10) null,VoucherNumber varchar(20) null,constraint FA_Depreciation_INDEX primary key(Period,FaCode))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00164','FA_Depreciation','固定资产折旧','6','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',1,'Period','varchar',6,0,'F','','会计期间')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',2,'FaCode','varchar',20,0,'F','','资产编号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',3,'FaName','varchar',100,0,'T','','资产名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',4,'Specs','varchar',100,0,'T','','规格型号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',5,'Factory','varchar',50,0,'T','','生产厂家')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',6,'Unit','varchar',10,0,'T','','单位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',7,'TypeCode','varchar',5,0,'T','','类别编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',8,'TypeName','varchar',50,0,'T','','资产类别')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',9,'UseDept','varchar',50,0,'T','','使用部门')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',10,'UseState','varchar',10,0,'T','','使用情况')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',11,'Locat','varchar',50,0,'T','','存放地点')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',12,'Remark','varchar',100,0,'T','','备注')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',13,'DepMode','varchar',16,0,'T','','折旧方法')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',14,'WorkUnit','varchar',10,0,'T','','工作量单位')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',15,'OrgValue','numeric',18,4,'T','','原值')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',16,'LifeSpan','numeric',18,4,'T','','预计使用期间数(工作量)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',17,'PerRate','numeric',18,4,'T','','每期折旧率(%)')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',18,'PerValue','numeric',18,4,'T','','每期折旧额')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',19,'NetValue','numeric',18,4,'T','','预计净残值')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',20,'CurWork','numeric',18,4,'T','','本期工作量')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',21,'LastWork','numeric',18,4,'T','','上期累计工作量')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',22,'AccDepPerid','numeric',18,4,'T','','累计工作量')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',23,'CurDepValue','numeric',18,4,'T','','本期折旧')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',24,'LastDepValue','numeric',18,4,'T','','上期累计折旧')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',25,'AccDepValue','numeric',18,4,'T','','累计折旧')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',26,'RemainderValue','numeric',18,4,'T','','净值')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',27,'AccDepSubCode','varchar',20,0,'T','','累计折旧科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',28,'AccDepSubName','varchar',50,0,'T','','累计折旧科目')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',29,'DepExpSubCode','varchar',20,0,'T','','折旧费用科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',30,'DepExpSubName','varchar',50,0,'T','','折旧费用科目')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',31,'AddDate','datetime',0,0,'T','','生成日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',32,'Audit','varchar',1,0,'T','default ''F''','已审核')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',33,'AuditMan','varchar',10,0,'T','','审核人')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',34,'VoucherWord','varchar',10,0,'T','','凭证字')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FA_Depreciation',35,'VoucherNumber','varchar',20,0,'T','','凭证号')
// 采购订货单结算明细 DHD_JS
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00049','DHD_JS','采购订货单结算明细','2','T','T','T','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',1,'ID','varchar',30,0,'F','default ''''','单据编号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',2,'XH','int',0,0,'F','default 0','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',3,'BM','varchar',30,0,'T','','结算方式编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',4,'MC','varchar',100,0,'T','','结算方式')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',5,'KM1BM','varchar',30,0,'T','','一级科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',6,'KM2BM','varchar',30,0,'T','','二级科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',7,'KM3BM','varchar',30,0,'T','','三级科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',8,'KMBM','varchar',30,0,'T','','科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',9,'KMQC','varchar',200,0,'T','','科目全称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',10,'JSJE','numeric',18,4,'T','','结算金额')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',11,'LX','int',0,0,'T','','支付类型')
[DB]
create table DHD_JS(ID varchar(30) default '' not null,XH integer default 0 not null,BM varchar(30) null,MC varchar(100) null,KM1BM varchar(30) null,KM2BM varchar(30) null,KM3BM varchar(30) null,KMBM varchar(30) null,KMQC varchar(200) null,JSJE numeric(18,4) null,LX integer null,constraint DHD_JS_INDEX primary key(ID,XH))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00049','DHD_JS','采购订货单结算明细','2','T','T','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',1,'ID','varchar',30,0,'F','default ''''','单据编号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',2,'XH','int',0,0,'F','default 0','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',3,'BM','varchar',30,0,'T','','结算方式编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',4,'MC','varchar',100,0,'T','','结算方式')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',5,'KM1BM','varchar',30,0,'T','','一级科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',6,'KM2BM','varchar',30,0,'T','','二级科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',7,'KM3BM','varchar',30,0,'T','','三级科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',8,'KMBM','varchar',30,0,'T','','科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',9,'KMQC','varchar',200,0,'T','','科目全称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',10,'JSJE','numeric',18,4,'T','','结算金额')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',11,'LX','int',0,0,'T','','支付类型')
// 销售订货单结算明细 XDD_JS
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00052','XDD_JS','销售订货单结算明细','2','T','T','T','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',1,'ID','varchar',30,0,'F','default ''''','单据编号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',2,'XH','int',0,0,'F','default 0','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',3,'BM','varchar',30,0,'T','','结算方式编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',4,'MC','varchar',100,0,'T','','结算方式')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',5,'KM1BM','varchar',30,0,'T','','一级科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',6,'KM2BM','varchar',30,0,'T','','二级科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',7,'KM3BM','varchar',30,0,'T','','三级科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',8,'KMBM','varchar',30,0,'T','','科目编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',9,'KMQC','varchar',200,0,'T','','科目全称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',10,'JSJE','numeric',18,4,'T','','结算金额')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',11,'LX','int',0,0,'T','','支付类型')
[DB]
create table XDD_JS(ID varchar(30) default '' not null,XH integer default 0 not null,BM varchar(30) null,MC varchar(100) null,KM1BM varchar(30) null,KM2BM varchar(30) null,KM3BM varchar(30) null,KMBM varchar(30) null,KMQC varchar(200) null,JSJE numeric(18,4) null,LX integer null,constraint XDD_JS_INDEX primary key(ID,XH))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00052','XDD_JS','销售订货单结算明细','2','T','T','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',1,'ID','varchar',30,0,'F','default ''''','单据编号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',2,'XH','int',0,0,'F','default 0','序号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',3,'BM','varchar',30,0,'T','','结算方式编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',4,'MC','varchar',100,0,'T','','结算方式')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',5,'KM1BM','varchar',30,0,'T','','一级科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',6,'KM2BM','varchar',30,0,'T','','二级科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',7,'KM3BM','varchar',30,0,'T','','三级科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',8,'KMBM','varchar',30,0,'T','','科目编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',9,'KMQC','varchar',200,0,'T','','科目全称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',10,'JSJE','numeric',18,4,'T','','结算金额')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',11,'LX','int',0,0,'T','','支付类型')
// 采购验收单主表 YSD_ZB
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00055','YSD_ZB','采购验收单主表','2','T','T','T','10','采购验收单')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',1,'ID','varchar',30,0,'F','default ''''','单据编号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',2,'RQ','datetime',0,0,'T','','验收日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',3,'DWBM','varchar',30,0,'T','','供货商编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',4,'DWMC','varchar',100,0,'T','','供货商名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',7,'JBRBM','varchar',30,0,'T','','验收人编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',8,'JBRMC','varchar',100,0,'T','','验收人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',9,'ZSL','numeric',18,4,'T','','总数量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',10,'ZJS','numeric',18,4,'T','','总件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',11,'ZSS','numeric',18,4,'T','','总散数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',12,'ZJE','numeric',18,4,'T','','总金额')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',13,'ZSE','numeric',18,4,'T','','总税额')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',14,'ZHJ','numeric',18,4,'T','','总合计')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',15,'BZ','varchar',250,0,'T','','备注')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',16,'SH','varchar',1,0,'T','default ''F''','审核标志')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',17,'ZDR','varchar',10,0,'T','','制单人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',18,'SHR','varchar',50,0,'T','','审核人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',19,'YY','varchar',1,0,'T','default ''F''','已引用')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',20,'PZH','varchar',30,0,'T','','凭证号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',21,'ZY','varchar',200,0,'T','','摘要')
[DB]
create table YSD_ZB(ID varchar(30) default '' not null,RQ timestamp(0) null,DWBM varchar(30) null,DWMC varchar(100) null,BMBM varchar(30) null,BMMC varchar(100) null,JBRBM varchar(30) null,JBRMC varchar(100) null,ZSL numeric(18,4) null,ZJS numeric(18,4) null,ZSS numeric(18,4) null,ZJE numeric(18,4) null,ZSE numeric(18,4) null,ZHJ numeric(18,4) null,BZ varchar(250) null,SH varchar(1) default 'F',ZDR varchar(10) null,SHR varchar(50) null,YY varchar(1) default 'F',PZH varchar(30) null,ZY varchar(200) null,constraint YSD_ZB_INDEX primary key(ID)) with (fillfactor=100)
create table YSD_ZB(ID varchar(30) default '' not null,RQ datetime null,DWBM varchar(30) null,DWMC varchar(100) null,BMBM varchar(30) null,BMMC varchar(100) null,JBRBM varchar(30) null,JBRMC varchar(100) null,ZSL numeric(18,4) null,ZJS numeric(18,4) null,ZSS numeric(18,4) null,ZJE numeric(18,4) null,ZSE numeric(18,4) null,ZHJ numeric(18,4) null,BZ varchar(250) null,SH varchar(1) default 'F',ZDR varchar(10) null,SHR varchar(50) null,YY varchar(1) default 'F',PZH varchar(30) null,ZY varchar(200) null,constraint YSD_ZB_INDEX primary key(ID))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00055','YSD_ZB','采购验收单主表','2','T','T','10','采购验收单')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',1,'ID','varchar',30,0,'F','default ''''','单据编号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',2,'RQ','datetime',0,0,'T','','验收日期')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',3,'DWBM','varchar',30,0,'T','','供货商编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',4,'DWMC','varchar',100,0,'T','','供货商名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',5,'BMBM','varchar',30,0,'T','','部门编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',6,'BMMC','varchar',100,0,'T','','部门名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',7,'JBRBM','varchar',30,0,'T','','验收人编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',8,'JBRMC','varchar',100,0,'T','','验收人')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',9,'ZSL','numeric',18,4,'T','','总数量')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',10,'ZJS','numeric',18,4,'T','','总件数')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',11,'ZSS','numeric',18,4,'T','','总散数')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',12,'ZJE','numeric',18,4,'T','','总金额')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',13,'ZSE','numeric',18,4,'T','','总税额')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',14,'ZHJ','numeric',18,4,'T','','总合计')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',15,'BZ','varchar',250,0,'T','','备注')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',16,'SH','varchar',1,0,'T','default ''F''','审核标志')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',17,'ZDR','varchar',10,0,'T','','制单人')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',18,'SHR','varchar',50,0,'T','','审核人')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',19,'YY','varchar',1,0,'T','default ''F''','已引用')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',20,'PZH','varchar',30,0,'T','','凭证号')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YSD_ZB',21,'ZY','varchar',200,0,'T','','摘要')
// 经营范围 BM_JYFW
[ZT]
insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse,IsExecute,IsEnd,UpDownFlag,BillName) values('00005','BM_JYFW','经营范围','1','T','T','F','','')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_JYFW',1,'BM','varchar',30,0,'F','','编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_JYFW',2,'MC','varchar',100,0,'T','','名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_JYFW',3,'QY_FLAG','varchar',1,0,'T','default ''T''','启用')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_JYFW',4,'XZ','varchar',1,0,'T','default ''F''','选择')
[DB]
create table BM_JYFW(BM varchar(30) not null,MC varchar(100) null,QY_FLAG varchar(1) default 'T',XZ varchar(1) default 'F',constraint BM_JYFW_INDEX primary key(BM))
insert into GG_TB_ZB(ID,TableName,DisplayName,IsType,IsExecute,IsEnd,UpDownFlag,BillName) values('00005','BM_JYFW','经营范围','1','T','F','','')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_JYFW',1,'BM','varchar',30,0,'F','','编码')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_JYFW',2,'MC','varchar',100,0,'T','','名称')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_JYFW',3,'QY_FLAG','varchar',1,0,'T','default ''T''','启用')
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_JYFW',4,'XZ','varchar',1,0,'T','default ''F''','选择')
//
// 监管码 JGBM 与序列号 PSID
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',33,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',32,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only XSD_MX add JGBM varchar(100) null
alter table XSD_MX add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',33,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only XSD_MX add PSID varchar(100) null
alter table XSD_MX add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',32,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',17,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',16,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only RKD_MX add JGBM varchar(100) null
alter table RKD_MX add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',17,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only RKD_MX add PSID varchar(100) null
alter table RKD_MX add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',16,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',28,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',27,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only THD_MX add JGBM varchar(100) null
alter table THD_MX add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',28,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only THD_MX add PSID varchar(100) null
alter table THD_MX add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',27,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',21,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',20,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only XTD_MX add JGBM varchar(100) null
alter table XTD_MX add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',21,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only XTD_MX add PSID varchar(100) null
alter table XTD_MX add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',20,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BSD_MX',17,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BSD_MX',16,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only BSD_MX add JGBM varchar(100) null
alter table BSD_MX add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BSD_MX',17,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only BSD_MX add PSID varchar(100) null
alter table BSD_MX add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BSD_MX',16,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BYD_MX',17,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BYD_MX',16,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only BYD_MX add JGBM varchar(100) null
alter table BYD_MX add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BYD_MX',17,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only BYD_MX add PSID varchar(100) null
alter table BYD_MX add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BYD_MX',16,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',19,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',18,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only DBD_MX add JGBM varchar(100) null
alter table DBD_MX add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',19,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only DBD_MX add PSID varchar(100) null
alter table DBD_MX add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',18,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('PDD_MX',17,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('PDD_MX',16,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only PDD_MX add JGBM varchar(100) null
alter table PDD_MX add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('PDD_MX',17,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only PDD_MX add PSID varchar(100) null
alter table PDD_MX add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('PDD_MX',16,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TZD_MX',16,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TZD_MX',15,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only TZD_MX add JGBM varchar(100) null
alter table TZD_MX add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TZD_MX',16,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only TZD_MX add PSID varchar(100) null
alter table TZD_MX add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TZD_MX',15,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_ZB',27,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_ZB',26,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only CLD_ZB add JGBM varchar(100) null
alter table CLD_ZB add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_ZB',27,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only CLD_ZB add PSID varchar(100) null
alter table CLD_ZB add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_ZB',26,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_MX',15,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_MX',14,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only CLD_MX add JGBM varchar(100) null
alter table CLD_MX add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_MX',15,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only CLD_MX add PSID varchar(100) null
alter table CLD_MX add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_MX',14,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_ZB',29,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_ZB',28,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only ASS_ZB add JGBM varchar(100) null
alter table ASS_ZB add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_ZB',29,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only ASS_ZB add PSID varchar(100) null
alter table ASS_ZB add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_ZB',28,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_MX',15,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_MX',14,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only ASS_MX add JGBM varchar(100) null
alter table ASS_MX add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_MX',15,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only ASS_MX add PSID varchar(100) null
alter table ASS_MX add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_MX',14,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',17,'JGBM','varchar',100,0,'T','','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',16,'PSID','varchar',100,0,'T','','产品序列号')
[DB]
alter table only QCKCD_MX add JGBM varchar(100) null
alter table QCKCD_MX add JGBM varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',17,'JGBM','varchar',100,0,'T','','电子监管码')
alter table only QCKCD_MX add PSID varchar(100) null
alter table QCKCD_MX add PSID varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',16,'PSID','varchar',100,0,'T','','产品序列号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('KC_KCDTB',7,'JGBM','varchar',100,0,'F','default ''''','电子监管码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('KC_KCDTB',6,'PSID','varchar',100,0,'F','default ''''','产品序列号')
[DB]
alter table only KC_KCDTB add JGBM varchar(100) default ''
alter table KC_KCDTB add JGBM varchar(100) default ''
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('KC_KCDTB',7,'JGBM','varchar',100,0,'T','default ''''','电子监管码')
alter table only KC_KCDTB add PSID varchar(100) default ''
alter table KC_KCDTB add PSID varchar(100) default ''
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('KC_KCDTB',6,'PSID','varchar',100,0,'T','default ''''','产品序列号')
// 灭菌日期与灭菌效期
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',30,'MJRQ','datetime',0,0,'T','','灭菌日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',31,'MJXQ','datetime',0,0,'T','','灭菌效期')
[DB]
alter table only XSD_MX add MJRQ timestamp(0) null
alter table XSD_MX add MJRQ datetime null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',30,'MJRQ','datetime',0,0,'T','','灭菌日期')
alter table only XSD_MX add MJXQ timestamp(0) null
alter table XSD_MX add MJXQ datetime null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',31,'MJXQ','datetime',0,0,'T','','灭菌效期')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',14,'MJRQ','datetime',0,0,'T','','灭菌日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',15,'MJXQ','datetime',0,0,'T','','灭菌效期')
[DB]
alter table only RKD_MX add MJRQ timestamp(0) null
alter table RKD_MX add MJRQ datetime null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',14,'MJRQ','datetime',0,0,'T','','灭菌日期')
alter table only RKD_MX add MJXQ timestamp(0) null
alter table RKD_MX add MJXQ datetime null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',15,'MJXQ','datetime',0,0,'T','','灭菌效期')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',14,'MJRQ','datetime',0,0,'T','','灭菌日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',15,'MJXQ','datetime',0,0,'T','','灭菌效期')
[DB]
alter table only QCKCD_MX add MJRQ timestamp(0) null
alter table QCKCD_MX add MJRQ datetime null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',14,'MJRQ','datetime',0,0,'T','','灭菌日期')
alter table only QCKCD_MX add MJXQ timestamp(0) null
alter table QCKCD_MX add MJXQ datetime null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',15,'MJXQ','datetime',0,0,'T','','灭菌效期')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('KC_KCDTB',14,'MJRQ','datetime',0,0,'T','','灭菌日期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('KC_KCDTB',15,'MJXQ','datetime',0,0,'T','','灭菌效期')
[DB]
alter table only KC_KCDTB add MJRQ timestamp(0) null
alter table KC_KCDTB add MJRQ datetime null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('KC_KCDTB',14,'MJRQ','datetime',0,0,'T','','灭菌日期')
alter table only KC_KCDTB add MJXQ timestamp(0) null
alter table KC_KCDTB add MJXQ datetime null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('KC_KCDTB',15,'MJXQ','datetime',0,0,'T','','灭菌效期')
// 包装数量、件数与零散数
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_MX',27,'MJSL','numeric',18,4,'T','','每件数量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_MX',20,'JS','numeric',18,4,'T','','整件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_MX',21,'SS','numeric',18,4,'T','','散装数')
[DB]
alter table only DHD_MX add MJSL numeric(18,4) null
alter table DHD_MX add MJSL numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_MX',27,'MJSL','numeric',18,4,'T','','每件数量')
alter table only DHD_MX add JS numeric(18,4) null
alter table DHD_MX add JS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_MX',20,'JS','numeric',18,4,'T','','整件数')
alter table only DHD_MX add SS numeric(18,4) null
alter table DHD_MX add SS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_MX',21,'SS','numeric',18,4,'T','','散装数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_MX',11,'MJSL','numeric',18,4,'T','','每件数量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_MX',13,'JS','numeric',18,4,'T','','整件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_MX',14,'SS','numeric',18,4,'T','','散装数')
[DB]
alter table only XDD_MX add MJSL numeric(18,4) null
alter table XDD_MX add MJSL numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_MX',11,'MJSL','numeric',18,4,'T','','每件数量')
alter table only XDD_MX add JS numeric(18,4) null
alter table XDD_MX add JS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_MX',13,'JS','numeric',18,4,'T','','整件数')
alter table only XDD_MX add SS numeric(18,4) null
alter table XDD_MX add SS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_MX',14,'SS','numeric',18,4,'T','','散装数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',19,'MJSL','numeric',18,4,'T','','每件数量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',21,'JS','numeric',18,4,'T','','整件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',22,'SS','numeric',18,4,'T','','散装数')
[DB]
alter table only RKD_MX add MJSL numeric(18,4) null
alter table RKD_MX add MJSL numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',19,'MJSL','numeric',18,4,'T','','每件数量')
alter table only RKD_MX add JS numeric(18,4) null
alter table RKD_MX add JS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',21,'JS','numeric',18,4,'T','','整件数')
alter table only RKD_MX add SS numeric(18,4) null
alter table RKD_MX add SS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',22,'SS','numeric',18,4,'T','','散装数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',46,'MJSL','numeric',18,4,'T','','每件数量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',42,'JS','numeric',18,4,'T','','整件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',43,'SS','numeric',18,4,'T','','散装数')
[DB]
alter table only XSD_MX add MJSL numeric(18,4) null
alter table XSD_MX add MJSL numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',46,'MJSL','numeric',18,4,'T','','每件数量')
alter table only XSD_MX add JS numeric(18,4) null
alter table XSD_MX add JS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',42,'JS','numeric',18,4,'T','','整件数')
alter table only XSD_MX add SS numeric(18,4) null
alter table XSD_MX add SS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',43,'SS','numeric',18,4,'T','','散装数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',36,'MJSL','numeric',18,4,'T','','每件数量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',33,'JS','numeric',18,4,'T','','整件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',34,'SS','numeric',18,4,'T','','散装数')
[DB]
alter table only THD_MX add MJSL numeric(18,4) null
alter table THD_MX add MJSL numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',36,'MJSL','numeric',18,4,'T','','每件数量')
alter table only THD_MX add JS numeric(18,4) null
alter table THD_MX add JS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',33,'JS','numeric',18,4,'T','','整件数')
alter table only THD_MX add SS numeric(18,4) null
alter table THD_MX add SS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',34,'SS','numeric',18,4,'T','','散装数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',13,'MJSL','numeric',18,4,'T','','每件数量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',25,'JS','numeric',18,4,'T','','整件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',26,'SS','numeric',18,4,'T','','散装数')
[DB]
alter table only XTD_MX add MJSL numeric(18,4) null
alter table XTD_MX add MJSL numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',13,'MJSL','numeric',18,4,'T','','每件数量')
alter table only XTD_MX add JS numeric(18,4) null
alter table XTD_MX add JS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',25,'JS','numeric',18,4,'T','','整件数')
alter table only XTD_MX add SS numeric(18,4) null
alter table XTD_MX add SS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',26,'SS','numeric',18,4,'T','','散装数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',11,'MJSL','numeric',18,4,'T','','每件数量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',21,'JS','numeric',18,4,'T','','整件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',22,'SS','numeric',18,4,'T','','散装数')
[DB]
alter table only DBD_MX add MJSL numeric(18,4) null
alter table DBD_MX add MJSL numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',11,'MJSL','numeric',18,4,'T','','每件数量')
alter table only DBD_MX add JS numeric(18,4) null
alter table DBD_MX add JS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',21,'JS','numeric',18,4,'T','','整件数')
alter table only DBD_MX add SS numeric(18,4) null
alter table DBD_MX add SS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',22,'SS','numeric',18,4,'T','','散装数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',19,'MJSL','numeric',18,4,'T','','每件数量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',21,'JS','numeric',18,4,'T','','整件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',22,'SS','numeric',18,4,'T','','散装数')
[DB]
alter table only QCKCD_MX add MJSL numeric(18,4) null
alter table QCKCD_MX add MJSL numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',19,'MJSL','numeric',18,4,'T','','每件数量')
alter table only QCKCD_MX add JS numeric(18,4) null
alter table QCKCD_MX add JS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',21,'JS','numeric',18,4,'T','','整件数')
alter table only QCKCD_MX add SS numeric(18,4) null
alter table QCKCD_MX add SS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',22,'SS','numeric',18,4,'T','','散装数')
// 表头的总件数与总零散数
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_ZB',21,'ZJS','numeric',18,4,'T','','总件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_ZB',22,'ZSS','numeric',18,4,'T','','总散数')
[DB]
alter table only XSD_ZB add ZJS numeric(18,4) null
alter table XSD_ZB add ZJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_ZB',21,'ZJS','numeric',18,4,'T','','总件数')
alter table only XSD_ZB add ZSS numeric(18,4) null
alter table XSD_ZB add ZSS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_ZB',22,'ZSS','numeric',18,4,'T','','总散数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_ZB',22,'ZJS','numeric',18,4,'T','','总件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_ZB',23,'ZSS','numeric',18,4,'T','','总散数')
[DB]
alter table only RKD_ZB add ZJS numeric(18,4) null
alter table RKD_ZB add ZJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_ZB',22,'ZJS','numeric',18,4,'T','','总件数')
alter table only RKD_ZB add ZSS numeric(18,4) null
alter table RKD_ZB add ZSS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_ZB',23,'ZSS','numeric',18,4,'T','','总散数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_ZB',17,'ZJS','numeric',18,4,'T','','总件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_ZB',18,'ZSS','numeric',18,4,'T','','总散数')
[DB]
alter table only THD_ZB add ZJS numeric(18,4) null
alter table THD_ZB add ZJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_ZB',17,'ZJS','numeric',18,4,'T','','总件数')
alter table only THD_ZB add ZSS numeric(18,4) null
alter table THD_ZB add ZSS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_ZB',18,'ZSS','numeric',18,4,'T','','总散数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_ZB',18,'ZJS','numeric',18,4,'T','','总件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_ZB',19,'ZSS','numeric',18,4,'T','','总散数')
[DB]
alter table only XTD_ZB add ZJS numeric(18,4) null
alter table XTD_ZB add ZJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_ZB',18,'ZJS','numeric',18,4,'T','','总件数')
alter table only XTD_ZB add ZSS numeric(18,4) null
alter table XTD_ZB add ZSS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_ZB',19,'ZSS','numeric',18,4,'T','','总散数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',19,'ZJS','numeric',18,4,'T','','总件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',20,'ZSS','numeric',18,4,'T','','总散数')
[DB]
alter table only DHD_ZB add ZJS numeric(18,4) null
alter table DHD_ZB add ZJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',19,'ZJS','numeric',18,4,'T','','总件数')
alter table only DHD_ZB add ZSS numeric(18,4) null
alter table DHD_ZB add ZSS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',20,'ZSS','numeric',18,4,'T','','总散数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',14,'ZJS','numeric',18,4,'T','','总件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',15,'ZSS','numeric',18,4,'T','','总散数')
[DB]
alter table only XDD_ZB add ZJS numeric(18,4) null
alter table XDD_ZB add ZJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',14,'ZJS','numeric',18,4,'T','','总件数')
alter table only XDD_ZB add ZSS numeric(18,4) null
alter table XDD_ZB add ZSS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',15,'ZSS','numeric',18,4,'T','','总散数')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',15,'ZJS','numeric',18,4,'T','','总件数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',16,'ZSS','numeric',18,4,'T','','总散数')
[DB]
alter table only DBD_ZB add ZJS numeric(18,4) null
alter table DBD_ZB add ZJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',15,'ZJS','numeric',18,4,'T','','总件数')
alter table only DBD_ZB add ZSS numeric(18,4) null
alter table DBD_ZB add ZSS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',16,'ZSS','numeric',18,4,'T','','总散数')
// 明细行序号
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',44,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only RKD_MX add NB integer null
alter table RKD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('RKD_MX',44,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',44,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only THD_MX add NB integer null
alter table THD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('THD_MX',44,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',58,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only XSD_MX add NB integer null
alter table XSD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XSD_MX',58,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',48,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only XTD_MX add NB integer null
alter table XTD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XTD_MX',48,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_MX',29,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only DHD_MX add NB integer null
alter table DHD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_MX',29,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_MX',30,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only XDD_MX add NB integer null
alter table XDD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_MX',30,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SHD_MX',38,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only SHD_MX add NB integer null
alter table SHD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SHD_MX',38,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BHD_MX',15,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only BHD_MX add NB integer null
alter table BHD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BHD_MX',15,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SFD_MX',3,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only SFD_MX add NB integer null
alter table SFD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SFD_MX',3,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BSD_MX',24,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only BSD_MX add NB integer null
alter table BSD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BSD_MX',24,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('LLD_MX',21,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only LLD_MX add NB integer null
alter table LLD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('LLD_MX',21,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BYD_MX',23,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only BYD_MX add NB integer null
alter table BYD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BYD_MX',23,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('PDD_MX',28,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only PDD_MX add NB integer null
alter table PDD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('PDD_MX',28,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TZD_MX',17,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only TZD_MX add NB integer null
alter table TZD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TZD_MX',17,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_MX',22,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only CLD_MX add NB integer null
alter table CLD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('CLD_MX',22,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_MX',20,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only ASS_MX add NB integer null
alter table ASS_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ASS_MX',20,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',35,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only DBD_MX add NB integer null
alter table DBD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_MX',35,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TJD_MX',25,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only TJD_MX add NB integer null
alter table TJD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TJD_MX',25,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FSD_MX',12,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only FSD_MX add NB integer null
alter table FSD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FSD_MX',12,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SKD_MX',15,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only SKD_MX add NB integer null
alter table SKD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SKD_MX',15,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FKD_MX',15,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only FKD_MX add NB integer null
alter table FKD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('FKD_MX',15,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('HXD_MX',16,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only HXD_MX add NB integer null
alter table HXD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('HXD_MX',16,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TXD_MX',19,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only TXD_MX add NB integer null
alter table TXD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TXD_MX',19,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SRD_MX',10,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only SRD_MX add NB integer null
alter table SRD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('SRD_MX',10,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ZCD_MX',10,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only ZCD_MX add NB integer null
alter table ZCD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('ZCD_MX',10,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MX',15,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only JZPZ_MX add NB integer null
alter table JZPZ_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MX',15,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',28,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only QCKCD_MX add NB integer null
alter table QCKCD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKCD_MX',28,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKMD_MX',17,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only QCKMD_MX add NB integer null
alter table QCKMD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKMD_MX',17,'NB','int',0,0,'T','','内部序号')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCWLD_MX',19,'NB','int',0,0,'T','','内部序号')
[DB]
alter table only QCWLD_MX add NB integer null
alter table QCWLD_MX add NB integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCWLD_MX',19,'NB','int',0,0,'T','','内部序号')
// 订单的结算
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',24,'YJS','numeric',18,4,'T','','预付')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',25,'EJS','numeric',18,4,'T','','已结算')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',26,'WJS','numeric',18,4,'T','','未结算')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',33,'PZH','varchar',30,0,'T','','凭证号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',16,'JSFSBM','varchar',30,0,'T','','结算方式编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',17,'JSFSMC','varchar',100,0,'T','','结算方式')
[DB]
alter table only DHD_ZB add YJS numeric(18,4) null
alter table DHD_ZB add YJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',24,'YJS','numeric',18,4,'T','','预付')
alter table only DHD_ZB add EJS numeric(18,4) null
alter table DHD_ZB add EJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',25,'EJS','numeric',18,4,'T','','已结算')
alter table only DHD_ZB add WJS numeric(18,4) null
alter table DHD_ZB add WJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',26,'WJS','numeric',18,4,'T','','未结算')
alter table only DHD_ZB add PZH varchar(30) null
alter table DHD_ZB add PZH varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',33,'PZH','varchar',30,0,'T','','凭证号')
alter table only DHD_ZB add JSFSBM varchar(30) null
alter table DHD_ZB add JSFSBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',16,'JSFSBM','varchar',30,0,'T','','结算方式编码')
alter table only DHD_ZB add JSFSMC varchar(100) null
alter table DHD_ZB add JSFSMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_ZB',17,'JSFSMC','varchar',100,0,'T','','结算方式')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',19,'YJS','numeric',18,4,'T','','预收')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',20,'EJS','numeric',18,4,'T','','已结算')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',21,'WJS','numeric',18,4,'T','','未结算')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',25,'PZH','varchar',30,0,'T','','凭证号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',10,'JSFSBM','varchar',30,0,'T','','结算方式编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',11,'JSFSMC','varchar',100,0,'T','','结算方式')
[DB]
alter table only XDD_ZB add YJS numeric(18,4) null
alter table XDD_ZB add YJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',19,'YJS','numeric',18,4,'T','','预收')
alter table only XDD_ZB add EJS numeric(18,4) null
alter table XDD_ZB add EJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',20,'EJS','numeric',18,4,'T','','已结算')
alter table only XDD_ZB add WJS numeric(18,4) null
alter table XDD_ZB add WJS numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',21,'WJS','numeric',18,4,'T','','未结算')
alter table only XDD_ZB add PZH varchar(30) null
alter table XDD_ZB add PZH varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',25,'PZH','varchar',30,0,'T','','凭证号')
alter table only XDD_ZB add JSFSBM varchar(30) null
alter table XDD_ZB add JSFSBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',10,'JSFSBM','varchar',30,0,'T','','结算方式编码')
alter table only XDD_ZB add JSFSMC varchar(100) null
alter table XDD_ZB add JSFSMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_ZB',11,'JSFSMC','varchar',100,0,'T','','结算方式')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',8,'KMBM','varchar',30,0,'T','','科目编码')
[DB]
alter table only DHD_JS add KMBM varchar(30) null
alter table DHD_JS add KMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DHD_JS',8,'KMBM','varchar',30,0,'T','','科目编码')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',8,'KMBM','varchar',30,0,'T','','科目编码')
[DB]
alter table only XDD_JS add KMBM varchar(30) null
alter table XDD_JS add KMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('XDD_JS',8,'KMBM','varchar',30,0,'T','','科目编码')
// 器械资料、会计科目、帐套选项
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',10,'BZWH','varchar',100,0,'T','','产品标准号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',7,'XKZH','varchar',100,0,'T','','生产企业许可证号(备案凭证号)')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',14,'MJSL','numeric',18,4,'T','','每件数量')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',5,'CLMC','varchar',100,0,'T','','材料名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',48,'PWXQ','varchar',10,0,'T','','批文效期')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',46,'JYFL','varchar',50,0,'T','','经营范围分类')
[DB]
alter table only BM_SP add BZWH varchar(100) null
alter table BM_SP add BZWH varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',10,'BZWH','varchar',100,0,'T','','产品标准号')
alter table only BM_SP add XKZH varchar(100) null
alter table BM_SP add XKZH varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',7,'XKZH','varchar',100,0,'T','','生产企业许可证号(备案凭证号)')
alter table only BM_SP add MJSL numeric(18,4) null
alter table BM_SP add MJSL numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',14,'MJSL','numeric',18,4,'T','','每件数量')
alter table only BM_SP add CLMC varchar(100) null
alter table BM_SP add CLMC varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',5,'CLMC','varchar',100,0,'T','','材料名称')
alter table only BM_SP add PWXQ varchar(10) null
alter table BM_SP add PWXQ varchar(10) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',48,'PWXQ','varchar',10,0,'T','','批文效期')
alter table only BM_SP add JYFL varchar(50) null
alter table BM_SP add JYFL varchar(50) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_SP',46,'JYFL','varchar',50,0,'T','','经营范围分类')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',13,'NC_JF','numeric',18,4,'T','default 0','年初借方')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',14,'NC_DF','numeric',18,4,'T','default 0','年初贷方')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',18,'LJ_JF','numeric',18,4,'T','','累计借方')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',19,'LJ_DF','numeric',18,4,'T','','累计贷方')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',15,'YE_JF','numeric',18,4,'T','default 0','余额借方')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',16,'YE_DF','numeric',18,4,'T','default 0','余额贷方')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',20,'NC','numeric',18,4,'T','','年初余额')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',9,'FZ_DW','varchar',1,0,'T','default ''F''','辅助核算往来单位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',21,'FZ_CK','varchar',1,0,'T','default ''F''','仓库辅助核算')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',10,'FZ_BM','varchar',1,0,'T','default ''F''','辅助核算部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',11,'FZ_YG','varchar',1,0,'T','default ''F''','辅助核算员工')
[DB]
alter table only BM_KM add NC_JF numeric(18,4) default 0
alter table BM_KM add NC_JF numeric(18,4) default 0
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',13,'NC_JF','numeric',18,4,'T','default 0','年初借方')
alter table only BM_KM add NC_DF numeric(18,4) default 0
alter table BM_KM add NC_DF numeric(18,4) default 0
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',14,'NC_DF','numeric',18,4,'T','default 0','年初贷方')
alter table only BM_KM add LJ_JF numeric(18,4) null
alter table BM_KM add LJ_JF numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',18,'LJ_JF','numeric',18,4,'T','','累计借方')
alter table only BM_KM add LJ_DF numeric(18,4) null
alter table BM_KM add LJ_DF numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',19,'LJ_DF','numeric',18,4,'T','','累计贷方')
alter table only BM_KM add YE_JF numeric(18,4) default 0
alter table BM_KM add YE_JF numeric(18,4) default 0
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',15,'YE_JF','numeric',18,4,'T','default 0','余额借方')
alter table only BM_KM add YE_DF numeric(18,4) default 0
alter table BM_KM add YE_DF numeric(18,4) default 0
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',16,'YE_DF','numeric',18,4,'T','default 0','余额贷方')
alter table only BM_KM add NC numeric(18,4) null
alter table BM_KM add NC numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',20,'NC','numeric',18,4,'T','','年初余额')
alter table only BM_KM add FZ_DW varchar(1) default 'F'
alter table BM_KM add FZ_DW varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',9,'FZ_DW','varchar',1,0,'T','default ''F''','辅助核算往来单位')
alter table only BM_KM add FZ_CK varchar(1) default 'F'
alter table BM_KM add FZ_CK varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',21,'FZ_CK','varchar',1,0,'T','default ''F''','仓库辅助核算')
alter table only BM_KM add FZ_BM varchar(1) default 'F'
alter table BM_KM add FZ_BM varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',10,'FZ_BM','varchar',1,0,'T','default ''F''','辅助核算部门')
alter table only BM_KM add FZ_YG varchar(1) default 'F'
alter table BM_KM add FZ_YG varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_KM',11,'FZ_YG','varchar',1,0,'T','default ''F''','辅助核算员工')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',20,'ForcePage','varchar',1,0,'T','default ''F''','强制分页')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',11,'PageSize1','int',0,0,'T','default 30','商品资料输入窗口每页行数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',12,'PageSize2','int',0,0,'T','default 30','商品资料选择窗口每页行数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',13,'PageSize3','int',0,0,'T','default 30','往来单位输入窗口每页行数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',14,'PageSize4','int',0,0,'T','default 30','往来单位选择窗口每页行数')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',15,'PageSize5','int',0,0,'T','default 30','每页显示行数5')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',16,'PageSize6','int',0,0,'T','default 30','每页显示行数6')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',17,'PageSize7','int',0,0,'T','default 30','每页显示行数7')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',18,'PageSize8','int',0,0,'T','default 30','每页显示行数8')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',19,'PageSize9','int',0,0,'T','default 30','每页显示行数9')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',6,'KHYH','varchar',50,0,'T','','开户银行')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',7,'YHZH','varchar',50,0,'T','','银行帐号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',30,'IDLX','int',0,0,'T','default 0','单号生成规则')
[DB]
alter table only GG_XTBL add ForcePage varchar(1) default 'F'
alter table GG_XTBL add ForcePage varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',20,'ForcePage','varchar',1,0,'T','default ''F''','强制分页')
alter table only GG_XTBL add PageSize1 integer default 30
alter table GG_XTBL add PageSize1 integer default 30
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',11,'PageSize1','int',0,0,'T','default 30','商品资料输入窗口每页行数')
alter table only GG_XTBL add PageSize2 integer default 30
alter table GG_XTBL add PageSize2 integer default 30
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',12,'PageSize2','int',0,0,'T','default 30','商品资料选择窗口每页行数')
alter table only GG_XTBL add PageSize3 integer default 30
alter table GG_XTBL add PageSize3 integer default 30
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',13,'PageSize3','int',0,0,'T','default 30','往来单位输入窗口每页行数')
alter table only GG_XTBL add PageSize4 integer default 30
alter table GG_XTBL add PageSize4 integer default 30
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',14,'PageSize4','int',0,0,'T','default 30','往来单位选择窗口每页行数')
alter table only GG_XTBL add PageSize5 integer default 30
alter table GG_XTBL add PageSize5 integer default 30
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',15,'PageSize5','int',0,0,'T','default 30','每页显示行数5')
alter table only GG_XTBL add PageSize6 integer default 30
alter table GG_XTBL add PageSize6 integer default 30
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',16,'PageSize6','int',0,0,'T','default 30','每页显示行数6')
alter table only GG_XTBL add PageSize7 integer default 30
alter table GG_XTBL add PageSize7 integer default 30
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',17,'PageSize7','int',0,0,'T','default 30','每页显示行数7')
alter table only GG_XTBL add PageSize8 integer default 30
alter table GG_XTBL add PageSize8 integer default 30
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',18,'PageSize8','int',0,0,'T','default 30','每页显示行数8')
alter table only GG_XTBL add PageSize9 integer default 30
alter table GG_XTBL add PageSize9 integer default 30
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',19,'PageSize9','int',0,0,'T','default 30','每页显示行数9')
alter table only GG_XTBL add KHYH varchar(50) null
alter table GG_XTBL add KHYH varchar(50) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',6,'KHYH','varchar',50,0,'T','','开户银行')
alter table only GG_XTBL add YHZH varchar(50) null
alter table GG_XTBL add YHZH varchar(50) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',7,'YHZH','varchar',50,0,'T','','银行帐号')
alter table only GG_XTBL add IDLX integer default 0
alter table GG_XTBL add IDLX integer default 0
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_XTBL',30,'IDLX','int',0,0,'T','default 0','单号生成规则')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MX',11,'DWBM','varchar',30,0,'T','','往来单位')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MX',14,'CKBM','varchar',30,0,'T','','仓库')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MX',12,'BMBM','varchar',30,0,'T','','部门')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MX',13,'YGBM','varchar',30,0,'T','','员工')
[DB]
alter table only JZPZ_MX add DWBM varchar(30) null
alter table JZPZ_MX add DWBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MX',11,'DWBM','varchar',30,0,'T','','往来单位')
alter table only JZPZ_MX add CKBM varchar(30) null
alter table JZPZ_MX add CKBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MX',14,'CKBM','varchar',30,0,'T','','仓库')
alter table only JZPZ_MX add BMBM varchar(30) null
alter table JZPZ_MX add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MX',12,'BMBM','varchar',30,0,'T','','部门')
alter table only JZPZ_MX add YGBM varchar(30) null
alter table JZPZ_MX add YGBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('JZPZ_MX',13,'YGBM','varchar',30,0,'T','','员工')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKMD_MX',13,'DWBM','varchar',30,0,'T','','往来单位编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKMD_MX',14,'BMBM','varchar',30,0,'T','','部门编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKMD_MX',15,'YGBM','varchar',30,0,'T','','员工编码')
[DB]
alter table only QCKMD_MX add DWBM varchar(30) null
alter table QCKMD_MX add DWBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKMD_MX',13,'DWBM','varchar',30,0,'T','','往来单位编码')
alter table only QCKMD_MX add BMBM varchar(30) null
alter table QCKMD_MX add BMBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKMD_MX',14,'BMBM','varchar',30,0,'T','','部门编码')
alter table only QCKMD_MX add YGBM varchar(30) null
alter table QCKMD_MX add YGBM varchar(30) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('QCKMD_MX',15,'YGBM','varchar',30,0,'T','','员工编码')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_WLDW',10,'XKZH','varchar',100,0,'T','','许可证号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_WLDW',11,'JYFW','text',0,0,'T','','经营范围')
[DB]
alter table only BM_WLDW add XKZH varchar(100) null
alter table BM_WLDW add XKZH varchar(100) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_WLDW',10,'XKZH','varchar',100,0,'T','','许可证号')
alter table only BM_WLDW add JYFW text null
alter table BM_WLDW add JYFW text null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_WLDW',11,'JYFW','text',0,0,'T','','经营范围')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',1,'ID','int',0,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',2,'ShortName','varchar',10,0,'T','','单据类型')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',3,'FullName','varchar',50,0,'T','','单据名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',5,'FileName','varchar',255,0,'T','','打印格式文件')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',4,'Attribute','varchar',10,0,'T','','属性')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',13,'IsMake','varchar',1,0,'T','default ''F''','生成标记')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',12,'IsVoucher','varchar',1,0,'T','default ''F''','凭证标记')
[DB]
alter table only GG_PZ add ID integer null
alter table GG_PZ add ID integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',1,'ID','int',0,0,'T','','序号')
alter table only GG_PZ add ShortName varchar(10) null
alter table GG_PZ add ShortName varchar(10) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',2,'ShortName','varchar',10,0,'T','','单据类型')
alter table only GG_PZ add FullName varchar(50) null
alter table GG_PZ add FullName varchar(50) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',3,'FullName','varchar',50,0,'T','','单据名称')
alter table only GG_PZ add FileName varchar(255) null
alter table GG_PZ add FileName varchar(255) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',5,'FileName','varchar',255,0,'T','','打印格式文件')
alter table only GG_PZ add Attribute varchar(10) null
alter table GG_PZ add Attribute varchar(10) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',4,'Attribute','varchar',10,0,'T','','属性')
alter table only GG_PZ add IsMake varchar(1) default 'F'
alter table GG_PZ add IsMake varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',13,'IsMake','varchar',1,0,'T','default ''F''','生成标记')
alter table only GG_PZ add IsVoucher varchar(1) default 'F'
alter table GG_PZ add IsVoucher varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_PZ',12,'IsVoucher','varchar',1,0,'T','default ''F''','凭证标记')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_BB',1,'ID','int',0,0,'F','','序号')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_BB',2,'ShortName','varchar',10,0,'T','','报表编码')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_BB',3,'FullName','varchar',50,0,'T','','报表名称')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_BB',4,'FileName','varchar',255,0,'T','','打印格式文件')
[DB]
alter table only GG_BB add ID integer null
alter table GG_BB add ID integer null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_BB',1,'ID','int',0,0,'T','','序号')
alter table only GG_BB add ShortName varchar(10) null
alter table GG_BB add ShortName varchar(10) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_BB',2,'ShortName','varchar',10,0,'T','','报表编码')
alter table only GG_BB add FullName varchar(50) null
alter table GG_BB add FullName varchar(50) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_BB',3,'FullName','varchar',50,0,'T','','报表名称')
alter table only GG_BB add FileName varchar(255) null
alter table GG_BB add FileName varchar(255) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_BB',4,'FileName','varchar',255,0,'T','','打印格式文件')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_IMPORT',5,'BL','varchar',50,0,'T','','数据源文件表栏')
[DB]
alter table only GG_IMPORT add BL varchar(50) null
alter table GG_IMPORT add BL varchar(50) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('GG_IMPORT',5,'BL','varchar',50,0,'T','','数据源文件表栏')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YHD_ZB',2,'SHR','varchar',50,0,'T','','审核人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YHD_ZB',3,'SH','varchar',1,0,'T','default ''F''','审核')
[DB]
alter table only YHD_ZB add SHR varchar(50) null
alter table YHD_ZB add SHR varchar(50) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YHD_ZB',2,'SHR','varchar',50,0,'T','','审核人')
alter table only YHD_ZB add SH varchar(1) default 'F'
alter table YHD_ZB add SH varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('YHD_ZB',3,'SH','varchar',1,0,'T','default ''F''','审核')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_ZW',2,'XZ','varchar',1,0,'T','default ''F''','选择')
[DB]
alter table only BM_ZW add XZ varchar(1) default 'F'
alter table BM_ZW add XZ varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('BM_ZW',2,'XZ','varchar',1,0,'T','default ''F''','选择')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',27,'QRR','varchar',10,0,'T','','收货人')
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',26,'QR','varchar',1,0,'T','default ''F''','已收货')
[DB]
alter table only DBD_ZB add QRR varchar(10) null
alter table DBD_ZB add QRR varchar(10) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',27,'QRR','varchar',10,0,'T','','收货人')
alter table only DBD_ZB add QR varchar(1) default 'F'
alter table DBD_ZB add QR varchar(1) default 'F'
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('DBD_ZB',26,'QR','varchar',1,0,'T','default ''F''','已收货')
[ZT]
insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TJD_MX',10,'JJ','numeric',18,4,'T','','最近一次进货价')
[DB]
alter table only TJD_MX add JJ numeric(18,4) null
alter table TJD_MX add JJ numeric(18,4) null
insert into GG_TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull,MR,SM) values('TJD_MX',10,'JJ','numeric',18,4,'T','','最近一次进货价')
//
// 资产负债表与利润表的格式
insert into GG_ZCFZB(ID,KMMC1,HC1,KMMC2,HC2) select 1,'流动资产：',0,'流动负债：',0 where not exists(select 1 from GG_ZCFZB where ID=1)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMBM2,KMMC2,HC2) select 2,'1001,1002','    货币资金',1,'2101','    短期借款',51 where not exists(select 1 from GG_ZCFZB where ID=2)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMBM2,KMMC2,HC2) select 3,'1101','    短期投资',2,'2111','    应付票据',52 where not exists(select 1 from GG_ZCFZB where ID=3)
insert into GG_ZCFZB(ID,HC1,KMBM2,KMMC2,HC2) select 4,3,'2121','    应付账款',53 where not exists(select 1 from GG_ZCFZB where ID=4)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMBM2,KMMC2,HC2) select 5,'1131','    应收账款',4,'2131','    预收账款',54 where not exists(select 1 from GG_ZCFZB where ID=5)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMBM2,KMMC2,HC2) select 6,'1141','       减：坏账准备',5,'2181','    其他应付款',55 where not exists(select 1 from GG_ZCFZB where ID=6)
insert into GG_ZCFZB(ID,KMMC1,HC1,GS1,KMBM2,KMMC2,HC2) select 7,'    应收账款净额',6,'H4-H5','2151','    应付工资',56 where not exists(select 1 from GG_ZCFZB where ID=7)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMBM2,KMMC2,HC2) select 8,'1151','    预付账款',7,'2153','    应付福利费',57 where not exists(select 1 from GG_ZCFZB where ID=8)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMBM2,KMMC2,HC2) select 9,'1161','    应收补贴款',8,'2171','    未交税金',58 where not exists(select 1 from GG_ZCFZB where ID=9)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMBM2,KMMC2,HC2) select 10,'1133','    其他应收款',9,'3131','    未付利润',59 where not exists(select 1 from GG_ZCFZB where ID=10)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMBM2,KMMC2,HC2) select 11,'1243,1231','    存货',10,'2176','    其他未交款',60 where not exists(select 1 from GG_ZCFZB where ID=11)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMBM2,KMMC2,HC2) select 12,'1301','    待摊费用',11,'2191','    预提费用',61 where not exists(select 1 from GG_ZCFZB where ID=12)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMMC2,HC2) select 13,'1911','    待处理流动资产净损失',12,'    一年内到期的长期负债',62 where not exists(select 1 from GG_ZCFZB where ID=13)
insert into GG_ZCFZB(ID,KMMC1,HC1,KMMC2,HC2) select 14,'    一年内到期的长期债券投资',13,'    其他流动负债',63 where not exists(select 1 from GG_ZCFZB where ID=14)
insert into GG_ZCFZB(ID,KMMC1,HC1,KMMC2,HC2,GS2) select 15,'    其他流动资产',14,'    流动负债合计',70,'H51+H52+H53+H54+H55+H56+H57+H58+H59+H60+H61+H62+H63' where not exists(select 1 from GG_ZCFZB where ID=15)
insert into GG_ZCFZB(ID,KMMC1,HC1,GS1,KMMC2,HC2) select 16,'    流动资产合计',20,'H1+H2+H6+H7+H8+H9+H10+H11+H12+H13+H14','长期负债：',0 where not exists(select 1 from GG_ZCFZB where ID=16)
insert into GG_ZCFZB(ID,KMMC1,HC1,KMBM2,KMMC2,HC2) select 17,'长期投资：',0,'2301','    长期借款',71 where not exists(select 1 from GG_ZCFZB where ID=17)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMBM2,KMMC2,HC2) select 18,'1401,1402','    长期投资',21,'2311','    应付债券',72 where not exists(select 1 from GG_ZCFZB where ID=18)
insert into GG_ZCFZB(ID,KMMC1,HC1,KMMC2,HC2) select 19,'固定资产：',0,'    长期应付款',73 where not exists(select 1 from GG_ZCFZB where ID=19)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMMC2,HC2) select 20,'1501','    固定资产原价',24,'    其他长期负债',80 where not exists(select 1 from GG_ZCFZB where ID=20)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMMC2,HC2) select 21,'1502','        减：累计折旧',25,'    其中：住房周转金',81 where not exists(select 1 from GG_ZCFZB where ID=21)
insert into GG_ZCFZB(ID,KMMC1,HC1,GS1,HC2) select 22,'    固定资产净值',26,'H24+H25',0 where not exists(select 1 from GG_ZCFZB where ID=22)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMMC2,HC2,GS2) select 23,'1701','    固定资产清理',27,'    长期负债合计',83,'H71+H72+H73+H80' where not exists(select 1 from GG_ZCFZB where ID=23)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMMC2,HC2) select 24,'1603','    在建工程',28,'递延税项：',0 where not exists(select 1 from GG_ZCFZB where ID=24)
insert into GG_ZCFZB(ID,KMMC1,HC1,KMMC2,HC2) select 25,'    待处理固定资产净损失',29,'  递延税款贷项',85 where not exists(select 1 from GG_ZCFZB where ID=25)
insert into GG_ZCFZB(ID,KMMC1,HC1,GS1,KMMC2,HC2,GS2) select 26,'    固定资产合计',35,'H26+H27+H28+H29','      负债合计',90,'H70+H83+H85' where not exists(select 1 from GG_ZCFZB where ID=26)
insert into GG_ZCFZB(ID,KMMC1,HC1,KMMC2,HC2) select 27,'无形资产及递延资产：',0,'所有者权益：',0 where not exists(select 1 from GG_ZCFZB where ID=27)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMBM2,KMMC2,HC2) select 28,'1801','    无形资产',36,'3101','    实收资本',91 where not exists(select 1 from GG_ZCFZB where ID=28)
insert into GG_ZCFZB(ID,KMBM1,KMMC1,HC1,KMBM2,KMMC2,HC2) select 29,'1912','    递延资产',37,'3111','    资本公积',92 where not exists(select 1 from GG_ZCFZB where ID=29)
insert into GG_ZCFZB(ID,HC1,KMBM2,KMMC2,HC2) select 30,0,'3121','    盈余公积',93 where not exists(select 1 from GG_ZCFZB where ID=30)
insert into GG_ZCFZB(ID,KMMC1,HC1,GS1,KMMC2,HC2) select 31,'   无形资产及递延资产合计',40,'H36+H37','    其中：公益金',94 where not exists(select 1 from GG_ZCFZB where ID=31)
insert into GG_ZCFZB(ID,KMMC1,HC1,KMBM2,KMMC2,HC2) select 32,'其他长期资产：',0,'3141','    未分配利润',95 where not exists(select 1 from GG_ZCFZB where ID=32)
insert into GG_ZCFZB(ID,KMMC1,HC1,KMMC2,HC2,GS2) select 33,'    其他长期资产',41,'    所有者权益合计',96,'H91+H92+H93+H95' where not exists(select 1 from GG_ZCFZB where ID=33)
insert into GG_ZCFZB(ID,KMMC1,HC1,HC2) select 34,'递延税项：',0,0 where not exists(select 1 from GG_ZCFZB where ID=34)
insert into GG_ZCFZB(ID,KMMC1,HC1,HC2) select 35,'    递延税款借项',42,0 where not exists(select 1 from GG_ZCFZB where ID=35)
insert into GG_ZCFZB(ID,KMMC1,HC1,GS1,KMMC2,HC2,GS2) select 36,'资产总计',50,'H20+H21+H35+H40+H41+H42','负债及所有者权益总计',100,'H90+H96' where not exists(select 1 from GG_ZCFZB where ID=36)
insert into GG_LRB(ID,XM,HC,KMBM,YSF) select 1,'一、产品销售收入',1,'5101','+' where not exists(select 1 from GG_LRB where ID=1)
insert into GG_LRB(ID,XM,HC,KMBM,YSF) select 2,'    减：产品销售成本',2,'5401','-' where not exists(select 1 from GG_LRB where ID=2)
insert into GG_LRB(ID,XM,HC,KMBM,YSF) select 3,'        产品销售费用',3,'5501','-' where not exists(select 1 from GG_LRB where ID=3)
insert into GG_LRB(ID,XM,HC,KMBM,YSF) select 4,'        产品销售税金及附加',4,'5402','-' where not exists(select 1 from GG_LRB where ID=4)
insert into GG_LRB(ID,XM,HC,YSF) select 5,'二、产品销售利润',5,'=' where not exists(select 1 from GG_LRB where ID=5)
insert into GG_LRB(ID,XM,HC,KMBM,YSF) select 6,'    加：其它业务收入',6,'5102','+' where not exists(select 1 from GG_LRB where ID=6)
insert into GG_LRB(ID,XM,HC,KMBM,YSF) select 7,'    减：其它业务支出',7,'5405','-' where not exists(select 1 from GG_LRB where ID=7)
insert into GG_LRB(ID,XM,HC,KMBM,YSF) select 8,'        管理费用',8,'5502','-' where not exists(select 1 from GG_LRB where ID=8)
insert into GG_LRB(ID,XM,HC,KMBM,YSF) select 9,'        财务费用',9,'5503','-' where not exists(select 1 from GG_LRB where ID=9)
insert into GG_LRB(ID,XM,HC,YSF) select 10,'三、营业利润',10,'=' where not exists(select 1 from GG_LRB where ID=10)
insert into GG_LRB(ID,XM,HC,KMBM,YSF) select 11,'    加：投资收益',11,'5201','+' where not exists(select 1 from GG_LRB where ID=11)
insert into GG_LRB(ID,XM,HC,KMBM,YSF) select 12,'        营业外收入',12,'5301','+' where not exists(select 1 from GG_LRB where ID=12)
insert into GG_LRB(ID,XM,HC,KMBM,YSF) select 13,'    减：营业外支出',13,'5601','-' where not exists(select 1 from GG_LRB where ID=13)
insert into GG_LRB(ID,XM,HC,YSF) select 14,'四、利润总额',14,'=' where not exists(select 1 from GG_LRB where ID=14)
insert into GG_LRB(ID,XM,HC,KMBM,YSF) select 15,'    减：所得税',15,'5701','-' where not exists(select 1 from GG_LRB where ID=15)
insert into GG_LRB(ID,XM,HC,YSF) select 16,'五、净利润',16,'=' where not exists(select 1 from GG_LRB where ID=16)
// 帐务报表打印格式
insert into GG_BB(ID,ShortName,FullName,FileName,Preview) select 22,'ZW001','凭证清单','凭证清单1.frf','T' where not exists(select 1 from GG_BB where ShortName='ZW001')
insert into GG_BB(ID,ShortName,FullName,FileName,Preview) select 23,'ZW101','总账','总账1.frf','T' where not exists(select 1 from GG_BB where ShortName='ZW101')
insert into GG_BB(ID,ShortName,FullName,FileName,Preview) select 24,'ZW102','明细账','明细账1.frf','T' where not exists(select 1 from GG_BB where ShortName='ZW102')
insert into GG_BB(ID,ShortName,FullName,FileName,Preview) select 25,'ZW201','科目余额表','科目余额表1.frf','T' where not exists(select 1 from GG_BB where ShortName='ZW201')
insert into GG_BB(ID,ShortName,FullName,FileName,Preview) select 26,'ZW202','科目试算平衡表','科目试算平衡表1.frf','T' where not exists(select 1 from GG_BB where ShortName='ZW202')
insert into GG_BB(ID,ShortName,FullName,FileName,Preview) select 27,'ZW301','利润表','利润表1.frf','T' where not exists(select 1 from GG_BB where ShortName='ZW301')
insert into GG_BB(ID,ShortName,FullName,FileName,Preview) select 28,'ZW302','资产负债表','资产负债表1.frf','T' where not exists(select 1 from GG_BB where ShortName='ZW302')
// 经营范围
insert into BM_JYFW(BM,MC,QY_FLAG) select '01','有源手术器械','T' where not exists(select 1 from BM_JYFW where BM='01')
insert into BM_JYFW(BM,MC,QY_FLAG) select '02','无源手术器械','T' where not exists(select 1 from BM_JYFW where BM='02')
insert into BM_JYFW(BM,MC,QY_FLAG) select '03','医用成像器械','T' where not exists(select 1 from BM_JYFW where BM='03')
insert into BM_JYFW(BM,MC,QY_FLAG) select '04','医用诊察和监护器械','T' where not exists(select 1 from BM_JYFW where BM='04')
insert into BM_JYFW(BM,MC,QY_FLAG) select '05','注输护理和防护器械','T' where not exists(select 1 from BM_JYFW where BM='05')
insert into BM_JYFW(BM,MC,QY_FLAG) select '06','物理治疗器械','T' where not exists(select 1 from BM_JYFW where BM='06')
insert into BM_JYFW(BM,MC,QY_FLAG) select '07','医用康复器械','T' where not exists(select 1 from BM_JYFW where BM='07')
insert into BM_JYFW(BM,MC,QY_FLAG) select '08','临床检验器械','T' where not exists(select 1 from BM_JYFW where BM='08')
// 修改单据日期权
insert into GG_QX(BM,MC,ZJF) select '05','修改单据日期权','ChangeBillRQ' where not exists(select 1 from GG_QX where ZJF='ChangeBillRQ')
// 采购验收单的打印格式
insert into GG_PZ(ID,ShortName,FullName,FileName,Preview,IsPrint,IsVoucher,IsMake) select 12,'YSD','采购验收单','采购验收单1.frf','T','T','F','F' where not exists(select 1 from GG_PZ where ShortName='YSD')
// 订单的预付、预收焦点热键
insert into GG_KEY_HOT(XH,ITEM,CTRL,ALT,SHIFT,MOD_VALUE,KEY_VALUE,KEY_LIST,RANGE) select 315,'输入焦点定位：预付','F','F','F',0,106,'*','DHD,' where not exists(select 1 from GG_KEY_HOT where XH=315)
insert into GG_KEY_HOT(XH,ITEM,CTRL,ALT,SHIFT,MOD_VALUE,KEY_VALUE,KEY_LIST,RANGE) select 316,'输入焦点定位：预收','F','F','F',0,106,'*','XDD,' where not exists(select 1 from GG_KEY_HOT where XH=316)
// 默认值
update GG_XTBL set PageSize1=30 where PageSize1 is null
update GG_XTBL set PageSize2=30 where PageSize2 is null
update GG_XTBL set PageSize3=30 where PageSize3 is null
update GG_XTBL set PageSize4=30 where PageSize4 is null
update GG_XTBL set PageSize5=30 where PageSize5 is null
update GG_XTBL set PageSize6=30 where PageSize6 is null
update GG_XTBL set PageSize7=30 where PageSize7 is null
update GG_XTBL set PageSize8=30 where PageSize8 is null
update GG_XTBL set PageSize9=30 where PageSize9 is null
update GG_XTBL set ForcePage='F' where ForcePage is null or ForcePage=''
update GG_XTBL set IDLX=0 where IDLX is null
update BM_KM set FZ_DW='F' where FZ_DW is null or FZ_DW=''
update BM_KM set FZ_CK='F' where FZ_CK is null or FZ_CK=''
update BM_KM set FZ_BM='F' where FZ_BM is null or FZ_BM=''
update BM_KM set FZ_YG='F' where FZ_YG is null or FZ_YG=''
update KC_KCDTB set JGBM='' where JGBM is null
update KC_KCDTB set PSID='' where PSID is null
